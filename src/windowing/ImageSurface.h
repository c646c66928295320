#pragma once

#include "core/Surface.h"

#include <QImage>
#include <QRect>

// A surface drawn straight into a QImage: no painter, no antialiasing, exact pixels. Needs no
// display, so the engine's tests draw on it too.
//
// The image may be finer than the surface's own pixels, at a screen's device pixel ratio: a
// rectangle from pixel x, n pixels wide, starts at device pixel round(x × scale) and is
// round(n × scale) device pixels wide, and a ring (a one-pixel outline, or one step of
// FillInside and OutlineInside) is round(scale) device pixels wide everywhere. At scale 1
// all three are the identity, and the image holds exactly the surface's pixels.
class ImageSurface : public Surface {
public:
    ImageSurface(int width, int height, double scale = 1.0);

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    void FillRect(int x1, int y1, int x2, int y2, Rgb colour) override;
    void OutlineRect(int x1, int y1, int x2, int y2, Rgb colour) override;
    void FillInside(int x1, int y1, int x2, int y2, int rings, Rgb colour) override;
    void OutlineInside(int x1, int y1, int x2, int y2, int rings, Rgb colour) override;

    // The colour at pixel (x, y); on a finer image, that of its top-left device pixel.
    Rgb Pixel(int x, int y) const;
    // The device pixels.
    const QImage& Image() const { return m_image; }
    double Scale() const { return m_scale; }
    // The width of a ring in device pixels.
    int RingWidth() const { return m_ring; }
    void Clear(Rgb colour = White);

protected:
    // Told which device pixels changed, so a widget can repaint just those.
    virtual void Changed(const QRect&) {}
    // Moves the image to another scale. What it held is resampled; what is drawn from then
    // on is drawn at the new scale.
    void SetScale(double scale);

private:
    // The device pixel a pixel edge lands on.
    long long DeviceEdge(long long x) const;
    void Paint(int x1, int y1, int x2, int y2, int rings, Rgb colour, bool outline);
    // Fills device pixels left <= x < right, top <= y < bottom, clipped to the image.
    void FillDevice(long long left, long long top, long long right, long long bottom, Rgb colour);

    int m_width;
    int m_height;
    double m_scale = 1.0;
    int m_ring = 1;
    QImage m_image;
};
