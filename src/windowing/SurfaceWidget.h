#pragma once

#include "windowing/ImageSurface.h"

#include <QWidget>

// A drawing surface on screen: keeps its image, repaints only what changed, can hold the
// keyboard focus and scales with nearest-neighbour on high-DPI screens.
class SurfaceWidget : public QWidget, public ImageSurface {
    Q_OBJECT
public:
    SurfaceWidget(int width, int height, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void Changed(const QRect& rect) override;

private:
    void FlushChanges();

    QRect m_changed; // what was drawn since the last hand-over to Qt
};
