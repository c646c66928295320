#pragma once

#include "windowing/ImageSurface.h"

#include <QWidget>

// A drawing surface on screen: keeps its image, repaints only what changed and can hold the
// keyboard focus. Its image is drawn at the device pixel ratio of the screen it is on, so a
// scaled screen shows it as crisply as an unscaled one, one image pixel to a screen pixel.
class SurfaceWidget : public QWidget, public ImageSurface {
    Q_OBJECT
public:
    SurfaceWidget(int width, int height, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void Changed(const QRect& deviceRect) override;

private:
    void FlushChanges();

    QRect m_changed; // the device pixels drawn since the last hand-over to Qt
};
