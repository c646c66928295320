#include "windowing/HeldKeys.h"

#include "windowing/GameWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Every key event reaches the window system's window first and only then the widget with the
// focus, so the guard looks at each event once, on its way into the window. It keeps no
// timer and no list of windows: a key event costs it a comparison of two pointers and, in a
// window other than a game window, a look through the few keys pressed there.
class HeldKeyGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWindowType())
            return false;
        return !Acts(static_cast<QWindow*>(watched), static_cast<const QKeyEvent&>(*event));
    }

private:
    // The physical key where the window system names it, else Qt's key (synthetic events).
    static std::uint64_t KeyOf(const QKeyEvent& key) {
        if (key.nativeScanCode() != 0)
            return key.nativeScanCode();
        return (std::uint64_t{1} << 32) | static_cast<std::uint32_t>(key.key());
    }

    static bool IsGameWindow(const QWindow* window) {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->windowHandle() == window)
                return qobject_cast<const GameWindow*>(widget) != nullptr;
        return false;
    }

    bool Acts(QWindow* window, const QKeyEvent& key) {
        // A window that begins to receive keys knows of no key pressed in it yet: whatever is
        // down now began elsewhere, in another window or another program.
        if (window != m_window) {
            m_window = window;
            m_guarding = !IsGameWindow(window);
            m_pressedHere.clear();
            m_lastReleaseActed = false;
        }
        const std::uint64_t id = KeyOf(key);
        // X11 repeats a held key as a release and a press at the same moment. Qt marks them
        // as repeats by looking ahead for the press, which it cannot always see in time when
        // the focus has just moved; the shared moment tells them apart.
        const bool pairedWithRelease = id == m_lastRelease && key.timestamp() == m_lastReleaseAt;
        const bool releaseActed = m_lastReleaseActed;
        if (key.type() == QEvent::KeyRelease) {
            m_lastRelease = id;
            m_lastReleaseAt = key.timestamp();
            m_lastReleaseActed = false;
        }
        if (!m_guarding)
            return true;

        const auto here = std::find(m_pressedHere.begin(), m_pressedHere.end(), id);
        const bool pressedHere = here != m_pressedHere.end();
        // Repeats, and the releases X11 sends between them, act only for a key pressed here.
        if (key.isAutoRepeat())
            return pressedHere;
        if (key.type() == QEvent::KeyPress) {
            // An unmarked repeat goes on as its release did.
            if (!pressedHere && pairedWithRelease && !releaseActed)
                return false;
            // A new press, also of a key whose release this window never saw.
            if (!pressedHere)
                m_pressedHere.push_back(id);
            return true;
        }
        if (!pressedHere)
            return false;
        m_pressedHere.erase(here);
        m_lastReleaseActed = true;
        return true;
    }

    QPointer<QWindow> m_window; // the window that received the last key
    bool m_guarding = false;    // whether it is other than a game window
    std::vector<std::uint64_t> m_pressedHere;
    // The last release, in any window, to know a repeat's press that may follow it.
    std::uint64_t m_lastRelease = 0;
    std::uint64_t m_lastReleaseAt = 0;
    bool m_lastReleaseActed = false; // its key had been pressed in this window
};

} // namespace

void IgnoreKeysHeldFromElsewhere() {
    static HeldKeyGuard* guard = nullptr;
    if (guard || !qApp)
        return;
    guard = new HeldKeyGuard(qApp);
    qApp->installEventFilter(guard);
}
