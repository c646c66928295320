/*
 * Paints an image pixel for pixel in a fixed-size widget, redrawing just the area asked for.
 */
#include "SurfaceWidget.h"

#include <QPaintEvent>
#include <QPainter>

SurfaceWidget::SurfaceWidget(int width, int height, QWidget* parent)
    : QWidget(parent), ImageSurface(width, height) {
    setFixedSize(width, height);
    setFocusPolicy(Qt::StrongFocus);
    // Qt then erases nothing before paintEvent, which must cover the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SurfaceWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect r = event->rect();
    painter.drawImage(r, Image(), r);
}

void SurfaceWidget::Changed(const QRect& rect) {
    update(rect);
}
