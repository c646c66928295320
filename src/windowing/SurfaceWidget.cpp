#include "windowing/SurfaceWidget.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

SurfaceWidget::SurfaceWidget(int width, int height, QWidget* parent)
    : QWidget(parent), ImageSurface(width, height) {
    // The screen's scale as far as it is known now; painting follows a change of screen.
    SetScale(devicePixelRatioF());
    setFixedSize(width, height);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SurfaceWidget::paintEvent(QPaintEvent*) {
    // The window moved to a screen of another scale: what is drawn from now on is drawn for
    // that screen, and what was drawn before is resampled until it is drawn again.
    SetScale(devicePixelRatioF());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The image's device pixel ratio is the screen's, so it lands pixel for pixel; Qt has
    // clipped the painter to what needs repainting.
    painter.drawImage(QPointF(0, 0), Image());
}

void SurfaceWidget::Changed(const QRect& deviceRect) {
    // A redraw of the field paints some 2,600 rectangles, and Qt's dirty-region bookkeeping
    // for each would cost twenty times the painting. They are gathered instead and handed
    // over once, when the event loop next runs, which is also when Qt would paint them.
    const bool first = m_changed.isEmpty();
    m_changed |= deviceRect;
    if (first)
        QMetaObject::invokeMethod(this, &SurfaceWidget::FlushChanges, Qt::QueuedConnection);
}

void SurfaceWidget::FlushChanges() {
    // The widget's own pixels that cover the device pixels drawn.
    const double scale = Scale();
    const int left = static_cast<int>(std::floor(m_changed.left() / scale));
    const int top = static_cast<int>(std::floor(m_changed.top() / scale));
    const int right = static_cast<int>(std::ceil((m_changed.right() + 1) / scale));
    const int bottom = static_cast<int>(std::ceil((m_changed.bottom() + 1) / scale));
    update(QRect(left, top, right - left, bottom - top));
    m_changed = QRect();
}
