#include "windowing/SurfaceWidget.h"

#include <QPaintEvent>
#include <QPainter>

SurfaceWidget::SurfaceWidget(int width, int height, QWidget* parent)
    : QWidget(parent), ImageSurface(width, height) {
    setFixedSize(width, height);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SurfaceWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect r = event->rect();
    painter.drawImage(r, Image(), r);
}

void SurfaceWidget::Changed(const QRect& rect) {
    // A redraw of the field paints some 2,600 rectangles, and Qt's dirty-region bookkeeping
    // for each would cost twenty times the painting. They are gathered instead and handed
    // over once, when the event loop next runs, which is also when Qt would paint them.
    const bool first = m_changed.isEmpty();
    m_changed |= rect;
    if (first)
        QMetaObject::invokeMethod(this, &SurfaceWidget::FlushChanges, Qt::QueuedConnection);
}

void SurfaceWidget::FlushChanges() {
    update(m_changed);
    m_changed = QRect();
}
