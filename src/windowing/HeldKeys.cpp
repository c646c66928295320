#include "windowing/HeldKeys.h"

#include "windowing/GameWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <vector>

#ifdef PELMORA_HAVE_XCB
#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>
#endif

namespace {

// One key event as the guard sees it.
struct KeyMove {
    std::uint64_t key;  // the physical key
    bool press;         // else a release
    bool autoRepeat;    // marked as a repeat
    std::uint64_t time; // the window system's time of the event
};

// Which key events a window receives. A window that begins to receive keys knows of no key
// pressed in it yet: whatever is down then began elsewhere, in another window or another
// program, and its repeats and release are kept from the window until it is pressed again
// there. Game windows take every key. The guard keeps no timer and no list of windows: a key
// costs it a comparison of two window ids and, in a window other than a game window, a look
// through the few keys pressed there. On X11 the presses are judged once more before Qt sees
// them, below.
class KeyGuard {
public:
    // Whether the key acts in the window; isGameWindow is asked only when the window changes.
    template <class IsGameWindow>
    bool Acts(std::uintptr_t window, const IsGameWindow& isGameWindow, const KeyMove& move) {
        if (window != m_window) {
            m_window = window;
            m_guarding = !isGameWindow();
            m_pressedHere.clear();
            m_lastReleaseActed = false;
        }
        // X11 repeats a held key as a release and a press at the same moment. Qt marks them
        // as repeats by looking ahead for the press, which it cannot always see in time when
        // the focus has just moved: the shared moment tells them apart.
        const bool pairedWithRelease = move.key == m_lastRelease && move.time == m_lastReleaseAt;
        const bool releaseActed = m_lastReleaseActed;
        if (!move.press) {
            m_lastRelease = move.key;
            m_lastReleaseAt = move.time;
            m_lastReleaseActed = false;
        }
        if (!m_guarding)
            return true;

        const auto here = std::find(m_pressedHere.begin(), m_pressedHere.end(), move.key);
        const bool pressedHere = here != m_pressedHere.end();
        // Repeats, and the releases between them, act only for a key pressed here.
        if (move.autoRepeat)
            return pressedHere;
        if (move.press) {
            // An unmarked repeat goes on as its release did.
            if (!pressedHere && pairedWithRelease && !releaseActed)
                return false;
            // A new press, also of a key whose release this window never saw.
            if (!pressedHere)
                m_pressedHere.push_back(move.key);
            return true;
        }
        if (!pressedHere)
            return false;
        m_pressedHere.erase(here);
        m_lastReleaseActed = true;
        return true;
    }

private:
    std::uintptr_t m_window = 0; // the window that received the last key
    bool m_guarding = false;     // whether it is other than a game window
    std::vector<std::uint64_t> m_pressedHere;
    // The last release, in any window, to know a repeat's press that may follow it.
    std::uint64_t m_lastRelease = 0;
    std::uint64_t m_lastReleaseAt = 0;
    bool m_lastReleaseActed = false; // its key had been pressed in the window
};

bool IsGameWindow(const QWindow* window) {
    if (!window)
        return false;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window)
            return qobject_cast<const GameWindow*>(widget) != nullptr;
    return false;
}

// Every key event reaches the window system's window first and only then the widget with the
// focus, so the guard looks at each event once, on its way into the window.
class HeldKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWindowType())
            return false;
        auto* window = static_cast<QWindow*>(watched);
        const auto& key = static_cast<const QKeyEvent&>(*event);
        // The physical key where the window system names it, else Qt's key (synthetic events).
        const std::uint64_t id =
            key.nativeScanCode() != 0
                ? key.nativeScanCode()
                : (std::uint64_t{1} << 32) | static_cast<std::uint32_t>(key.key());
        // A window destroyed and another made at its address must not pass for the same one.
        if (window != m_window) {
            m_window = window;
            ++m_windowSerial;
        }
        return !m_guard.Acts(m_windowSerial, [window] { return IsGameWindow(window); },
                             {id, type == QEvent::KeyPress, key.isAutoRepeat(), key.timestamp()});
    }

private:
    KeyGuard m_guard;
    QPointer<QWindow> m_window;
    std::uintptr_t m_windowSerial = 0;
};

#ifdef PELMORA_HAVE_XCB
// On X11 an input method sees a key before any Qt event is made of it, and would take a held
// letter into the text of a name prompt. So there the presses are also judged on the X server's
// own events, before Qt and the input method see them, by a guard of its own like the one above,
// for the window that the X server names in the event. Releases go on, since Qt tells a repeat's
// release from the last one only by the press that follows it, and marks the next press of the
// key as a repeat when it never saw the last release. Qt does not always deliver a key to the
// window the X server named: a repeat made just before the focus moved to a new window names
// the old one, and may still reach the new one. So this filter only keeps back what it can
// tell early, and the guard above judges every key again in the window that receives it. It
// looks only at the X server's events, so it stays idle on other window systems.
class X11HeldKeyFilter : public QObject, public QAbstractNativeEventFilter {
public:
    explicit X11HeldKeyFilter(QObject* parent) : QObject(parent) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t type = event->response_type & 0x7f;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        // Both kinds of key event share one layout.
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        // Qt hands a key to its own focus window where it has one, which may already be the
        // new window while the X server still names the old one: judged for that window, a
        // held letter never reaches an input method in a window it was not pressed in.
        const QWindow* focus = QGuiApplication::focusWindow();
        const bool known = focus != nullptr && focus->handle() != nullptr;
        const xcb_window_t window = known ? static_cast<xcb_window_t>(focus->winId()) : key->event;
        const bool press = type == XCB_KEY_PRESS;
        const bool acts =
            m_guard.Acts(window, [&] { return IsGameWindow(known ? focus : WindowOf(window)); },
                         {key->detail, press, false, key->time});
        // Releases go on whatever the guard says of them.
        return press && !acts;
    }

private:
    static const QWindow* WindowOf(xcb_window_t id) {
        for (const QWindow* window : QGuiApplication::allWindows())
            if (window->handle() && window->winId() == id)
                return window;
        return nullptr;
    }

    KeyGuard m_guard;
};
#endif

} // namespace

void IgnoreKeysHeldFromElsewhere() {
    static QPointer<QObject> installed;
    if (installed || !qApp)
        return;
    auto* filter = new HeldKeyFilter(qApp);
    qApp->installEventFilter(filter);
    installed = filter;
#ifdef PELMORA_HAVE_XCB
    qApp->installNativeEventFilter(new X11HeldKeyFilter(filter));
#endif
}
