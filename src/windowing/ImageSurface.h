#pragma once

#include "core/Surface.h"

#include <QImage>
#include <QRect>

// A surface drawn straight into a QImage: no painter, no antialiasing, exact pixels.
// Needs no display, so the engine's tests draw on it too.
class ImageSurface : public Surface {
public:
    ImageSurface(int width, int height);

    int Width() const override { return m_image.width(); }
    int Height() const override { return m_image.height(); }
    void FillRect(int x1, int y1, int x2, int y2, Rgb colour) override;
    void OutlineRect(int x1, int y1, int x2, int y2, Rgb colour) override;

    Rgb Pixel(int x, int y) const;
    const QImage& Image() const { return m_image; }
    void Clear(Rgb colour = White);

protected:
    // Told which pixels changed, so a widget can repaint just those.
    virtual void Changed(const QRect&) {}

private:
    QImage m_image;
};
