#include "windowing/WindowPlacement.h"

#include "windowing/X11WindowManager.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// A screen's area in the X server's pixels, where screens of every scale meet: a scaled screen
// keeps its top left corner there and scales its size.
QRect ServerArea(const QScreen& screen) {
    const QRect area = screen.geometry();
    return {area.topLeft(), (QSizeF(area.size()) * screen.devicePixelRatio()).toSize()};
}

// The screen that holds a point of the X server's: the smallest, as screens may overlap. A
// screen split into monitors (`xrandr --setmonitor`) may still list its whole beside them,
// and first.
QScreen* ScreenAt(QPoint point) {
    QScreen* found = nullptr;
    const auto size = [](const QScreen* screen) {
        const QRect area = ServerArea(*screen);
        return qint64(area.width()) * area.height();
    };
    for (QScreen* screen : QGuiApplication::screens())
        if (ServerArea(*screen).contains(point) && (!found || size(screen) < size(found)))
            found = screen;
    return found;
}

// The screen a new window opens on: the one of the game's active window, so that a dialog
// opens over the game; before that the one that holds the pointer, where the player looks
// when starting the game on a desk of several monitors.
QScreen* ScreenForNewWindow() {
    if (const QWidget* active = QApplication::activeWindow()) {
        // Qt's own screen for a window, on screens that overlap, may be any of them.
        if (const std::optional<QRect> area = WindowArea(*active)) {
            if (QScreen* screen = ScreenAt(area->center()))
                return screen;
        } else if (QScreen* screen = active->screen()) {
            return screen;
        }
    }
    if (const std::optional<QPoint> pointer = PointerPosition()) {
        if (QScreen* screen = ScreenAt(*pointer))
            return screen;
    } else if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) {
        return screen;
    }
    return QGuiApplication::primaryScreen();
}

// The position, in a window's own pixels, that lands nearest to a screen pixel. On a scaled
// screen Qt puts position p at origin + round((p - origin) × scale) of the screen's pixels,
// so only every scale-th screen pixel can be reached, and the nearer one is taken.
int NearestPosition(int origin, double target, double scale) {
    const double offset = target - origin;
    const auto first = static_cast<int>(std::floor(offset / scale));
    const auto miss = [&](int p) { return std::abs(std::round(p * scale) - offset); };
    return origin + (miss(first + 1) < miss(first) ? first + 1 : first);
}

// Moves the window so that a frame of the given outer size and margins is centred on its
// screen. Before the window is mapped its position is that of its client area, which lies the
// margins inside the frame; once Qt knows the frame, it is the frame's, and the margins are
// left out. Sizes and margins are in the window's own pixels, which on a scaled screen may be
// fractions of them; the centre is found in the screen's pixels, where the window manager
// draws the frame.
void MoveToCentre(QWidget& window, QScreen* screen, QSizeF outerSize, QMarginsF frame = {}) {
    if (!screen)
        return;
    // Qt turns the position into the screen's pixels by the window's own screen, which for a
    // point covered by screens that overlap may be another one.
    if (window.screen() != screen)
        window.setScreen(screen);
    // A scaled screen keeps its top left corner in its own pixels and scales its size.
    const QRect area = screen->geometry();
    const double scale = screen->devicePixelRatio();
    const double x =
        area.x() + (area.width() - outerSize.width()) * scale / 2 + frame.left() * scale;
    const double y =
        area.y() + (area.height() - outerSize.height()) * scale / 2 + frame.top() * scale;
    window.move(NearestPosition(area.x(), x, scale), NearestPosition(area.y(), y, scale));
}

// The frame in the window's own pixels.
QMarginsF FrameMargins(const QWidget& window) {
    const QRect frame = window.frameGeometry(), client = window.geometry();
    return {double(client.left() - frame.left()), double(client.top() - frame.top()),
            double(frame.right() - client.right()), double(frame.bottom() - client.bottom())};
}

bool Near(const QMarginsF& a, const QMarginsF& b) {
    return std::abs(a.left() - b.left()) <= 1 && std::abs(a.top() - b.top()) <= 1 &&
           std::abs(a.right() - b.right()) <= 1 && std::abs(a.bottom() - b.bottom()) <= 1;
}

// The outer size a window is centred by before it is first shown can only leave out the
// frame, which the window manager adds when it maps the window. Just before that first
// mapping the window manager is asked for the frame, and the window is centred again with
// it. A window manager that does not answer the question, or answers it with another frame
// than the one it then draws, gets one more move once the window is mapped and its real
// frame is known. Without a window manager there is no frame and the first placement stands.
class FramePlacer : public QObject {
public:
    FramePlacer(QWidget& window, QScreen* screen)
        : QObject(&window), m_window(window), m_screen(screen) {
        setObjectName(QStringLiteral("FramePlacer"));
        window.installEventFilter(this);
    }

    // The screen the window was first placed on. The moves once the frame is known keep to
    // it: the window's own screen, as Qt sees it then, may still be the one Qt gave it while
    // the window manager was framing it (KWin, on a desk of several monitors).
    void SetScreen(QScreen* screen) { m_screen = screen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_window)
            return false;
        if (event->type() == QEvent::Show && !m_shown) {
            m_shown = true;
            // The window has its final size now, and is not mapped yet. The window manager
            // answers in the X server's pixels, which a scaled screen makes finer than the
            // window's own.
            if (const std::optional<QMargins> frame = FrameExtentsBeforeMapping(m_window)) {
                const double scale = m_window.devicePixelRatioF();
                m_frame = QMarginsF(*frame) / scale;
                Centre(QSizeF(m_window.size()).grownBy(m_frame), m_frame);
            }
            WatchFrameExtents(m_window, *this, [this] { PlaceByFrame(); });
            // A window manager reparents the window into its frame within moments; one that
            // has not done so by then is taken to draw no frame.
            QTimer::singleShot(std::chrono::seconds(3), this, &FramePlacer::Finish);
        } else if (m_shown && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                               event->type() == QEvent::Paint)) {
            PlaceByFrame();
        }
        return false;
    }

private:
    void PlaceByFrame() {
        if (m_finished || !m_window.testAttribute(Qt::WA_Mapped))
            return;
        // Once Qt knows the frame, a window's position is that of its frame: the outer box is
        // placed, and Qt puts the client inside it.
        const QMarginsF frame = FrameMargins(m_window);
        if (!frame.isNull() && frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 &&
            frame.bottom() >= 0) {
            if (!Near(frame, m_frame))
                Centre(QSizeF(m_window.size()).grownBy(frame));
            Finish();
            return;
        }
        // Qt learns the frame when the window is configured, and KWin frames it without
        // configuring it again: Qt keeps what it saw while the frame was being made (none, or
        // a 1 x 1 box) and places the client where it is told. The frame is then the one the
        // window manager sets on the window, when it sets it.
        if (const std::optional<QMargins> told = FrameExtents(m_window)) {
            const QMarginsF margins = QMarginsF(*told) / m_window.devicePixelRatioF();
            if (!Near(margins, m_frame)) {
                Centre(QSizeF(m_window.size()).grownBy(margins), margins);
                Finish();
            }
        }
    }

    void Centre(QSizeF outerSize, QMarginsF frame = {}) {
        MoveToCentre(m_window, m_screen ? m_screen.data() : ScreenForNewWindow(), outerSize, frame);
    }

    void Finish() {
        m_finished = true;
        m_window.removeEventFilter(this);
        deleteLater();
    }

    QWidget& m_window;
    QPointer<QScreen> m_screen;
    bool m_shown = false;
    QMarginsF m_frame; // the frame the window was centred with
    bool m_finished = false;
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
    QScreen* screen = ScreenForNewWindow();
    MoveToCentre(window, screen, QSizeF(outerSize));
    if (window.isVisible())
        return;
    if (auto* placer = window.findChild<FramePlacer*>(QStringLiteral("FramePlacer"),
                                                      Qt::FindDirectChildrenOnly))
        placer->SetScreen(screen);
    else
        new FramePlacer(window, screen);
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
