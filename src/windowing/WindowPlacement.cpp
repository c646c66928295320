#include "windowing/WindowPlacement.h"

#include "windowing/X11WindowManager.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Moves the window so that a frame of the given outer size and margins is centred on the
// primary screen; the window's own position is that of its client area inside the frame.
void MoveToCentre(QWidget& window, const QSize& outerSize, const QMargins& frame = {}) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    window.move(area.x() + (area.width() - outerSize.width()) / 2 + frame.left(),
                area.y() + (area.height() - outerSize.height()) / 2 + frame.top());
}

// The outer size a window is centred by before it is first shown can only leave out the
// frame, which the window manager adds when it maps the window. Just before that first
// mapping the window manager is asked for the frame, and the window is centred again with
// it. Without a window manager there is no frame and the first placement stands.
class FramePlacer : public QObject {
public:
    explicit FramePlacer(QWidget& window) : QObject(&window), m_window(window) {
        setObjectName(QStringLiteral("FramePlacer"));
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && event->type() == QEvent::Show) {
            // The window has its final size now, and is not mapped yet.
            if (const std::optional<QMargins> frame = FrameExtentsBeforeMapping(m_window))
                MoveToCentre(m_window, m_window.size().grownBy(*frame), *frame);
            m_window.removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget& m_window;
};

bool TakesFocus(const QWidget& widget) {
    if (!widget.isWindow() || widget.testAttribute(Qt::WA_DontShowOnScreen) ||
        widget.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        return false;
    const Qt::WindowType type = widget.windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

// Gives each shown window the focus, and keeps the order in which windows were active so
// that the right one takes the focus back when an active window closes.
class FocusKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType())
            return false;
        auto& widget = static_cast<QWidget&>(*watched);
        if (!TakesFocus(widget))
            return false;
        switch (event->type()) {
        case QEvent::Show:
            Activate(&widget);
            break;
        case QEvent::WindowActivate:
            Remember(widget);
            break;
        case QEvent::Hide:
            // By now the window may have lost its activation already, when the window
            // manager closed it.
            if (QApplication::activeWindow() == &widget || LastActive() == &widget)
                Activate(Successor(widget));
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The request goes out once the showing or hiding has finished; Qt sends it to the
    // window manager as soon as the window is mapped.
    static void Activate(QWidget* window) {
        if (!window)
            return;
        QTimer::singleShot(0, window, [window] {
            if (window->isVisible())
                window->activateWindow();
        });
    }

    void Remember(QWidget& window) {
        std::erase_if(m_order,
                      [&window](const QPointer<QWidget>& w) { return !w || w == &window; });
        m_order.emplace_back(&window);
    }

    QWidget* LastActive() const { return m_order.empty() ? nullptr : m_order.back().data(); }

    QWidget* Successor(const QWidget& closing) const {
        if (QWidget* parent = closing.parentWidget(); parent && parent->window()->isVisible())
            return parent->window();
        for (auto it = m_order.rbegin(); it != m_order.rend(); ++it)
            if (*it && *it != &closing && (*it)->isVisible())
                return *it;
        return nullptr;
    }

    std::vector<QPointer<QWidget>> m_order;
};

} // namespace

void CentreOnScreen(QWidget& window, const QSize& outerSize) {
    MoveToCentre(window, outerSize);
    if (!window.isVisible() &&
        !window.findChild<FramePlacer*>(QStringLiteral("FramePlacer"), Qt::FindDirectChildrenOnly))
        new FramePlacer(window);
}

void BringToFront(QWidget& window) {
    if (window.isMinimized())
        window.showNormal();
    window.show();
    window.raise();
    window.activateWindow();
}

void FocusShownWindows() {
    static FocusKeeper* keeper = nullptr;
    if (keeper || !qApp)
        return;
    keeper = new FocusKeeper(qApp);
    qApp->installEventFilter(keeper);
}
