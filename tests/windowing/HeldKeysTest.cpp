#include "windowing/HeldKeys.h"
#include "windowing/GameWindow.h"

#include "engine/KeyCodes.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

#ifdef PELMORA_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

// A game window that notes the key events it receives and the codes its game is offered.
class NotingGameWindow : public GameWindow {
public:
    NotingGameWindow() : GameWindow(nullptr) { setFocusPolicy(Qt::StrongFocus); }
    std::vector<int> downs, ups, codes;
    int PlayerCount() const override { return 1; }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            downs.push_back(static_cast<QKeyEvent*>(event)->key());
        if (event->type() == QEvent::KeyRelease)
            ups.push_back(static_cast<QKeyEvent*>(event)->key());
        return GameWindow::event(event);
    }
    bool KeyDown(int virtualKey) override {
        codes.push_back(virtualKey);
        return true;
    }
    bool KeyUp(int) override { return true; }
    void StopTimers() override {}
};

// Any other window: a dialog that notes the keys it receives.
class NotingWindow : public QWidget {
public:
    NotingWindow() { setFocusPolicy(Qt::StrongFocus); }
    std::vector<int> downs, ups;

protected:
    void keyPressEvent(QKeyEvent* event) override { downs.push_back(event->key()); }
    void keyReleaseEvent(QKeyEvent* event) override { ups.push_back(event->key()); }
};

enum class Kind { Press, Release, RepeatPress, RepeatRelease };

struct Step {
    const char* what;
    bool toGame; // else to the dialog
    Kind kind;
    Qt::Key key;
    unsigned long time;
    bool arrives;
};

// X11 keycodes of the keys used below, as the window system gives them.
unsigned ScanCodeOf(Qt::Key key) {
    switch (key) {
    case Qt::Key_Down:
        return 116;
    case Qt::Key_Space:
        return 65;
    case Qt::Key_Return:
        return 36;
    case Qt::Key_Left:
        return 113;
    default:
        return 55;
    }
}

// Sends a key event to the window, as the window system would, and tells whether it reached
// the handler that notes such keys in seen.
bool Arrives(QWindow* window, bool press, bool repeat, Qt::Key key, unsigned long time,
             const std::vector<int>& seen) {
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier,
                    ScanCodeOf(key), 0, 0, QString(), repeat);
    event.setTimestamp(time);
    const std::size_t before = seen.size();
    QCoreApplication::sendEvent(window, &event);
    return seen.size() > before;
}

// A game window and a dialog, both shown, the dialog last, with the guard installed.
class WindowingHeldKeys : public ::testing::Test {
protected:
    void SetUp() override {
        IgnoreKeysHeldFromElsewhere();
        game.show();
        dialog.show();
        game.setFocus();
        dialog.setFocus();
        ASSERT_NE(game.windowHandle(), nullptr);
        ASSERT_NE(dialog.windowHandle(), nullptr);
    }

    NotingGameWindow game;
    NotingWindow dialog;
};

} // namespace

TEST_F(WindowingHeldKeys, AKeyDownWhenAWindowBeginsToReceiveKeysActsThereOnlyOncePressedAgain) {

    using enum Kind;
    const Step steps[] = {
        // The player holds the fast drop in play; the game sees every repeat and the release.
        {"Down pressed in play", true, Press, Qt::Key_Down, 100, true},
        {"Down repeats in play", true, RepeatRelease, Qt::Key_Down, 600, true},
        {"", true, RepeatPress, Qt::Key_Down, 600, true},
        {"Down released in play", true, Release, Qt::Key_Down, 700, true},
        {"Down pressed again in play", true, Press, Qt::Key_Down, 800, true},
        // A window opens (a game over) and takes the keys while Down is still down.
        {"Down repeats in the new window", false, RepeatRelease, Qt::Key_Down, 1300, false},
        {"", false, RepeatPress, Qt::Key_Down, 1300, false},
        {"a repeat Qt did not mark", false, Release, Qt::Key_Down, 1333, false},
        {"", false, Press, Qt::Key_Down, 1333, false},
        {"Down released at last", false, Release, Qt::Key_Down, 1400, false},
        {"Down pressed in the window", false, Press, Qt::Key_Down, 1500, true},
        {"Down repeats, pressed there", false, RepeatRelease, Qt::Key_Down, 2000, true},
        {"", false, RepeatPress, Qt::Key_Down, 2000, true},
        {"an unmarked repeat of it", false, Release, Qt::Key_Down, 2033, true},
        {"", false, Press, Qt::Key_Down, 2033, true},
        {"and its repeats after that", false, RepeatPress, Qt::Key_Down, 2066, true},
        {"Down released in the window", false, Release, Qt::Key_Down, 2100, true},
        // Space held through a game over: neither its repeats nor its release press a button.
        {"Space pressed in play", true, Press, Qt::Key_Space, 3000, true},
        {"Space repeats in the window", false, RepeatPress, Qt::Key_Space, 3500, false},
        {"Space released in the window", false, Release, Qt::Key_Space, 3600, false},
        {"Space pressed in the window", false, Press, Qt::Key_Space, 3700, true},
        {"Space released in the window", false, Release, Qt::Key_Space, 3800, true},
        // A key held from the window back into play acts there at once: the game windows
        // take every key, held or not.
        {"Enter pressed in the window", false, Press, Qt::Key_Return, 4000, true},
        {"Enter repeats in play", true, RepeatPress, Qt::Key_Return, 4500, true},
        {"Enter released in play", true, Release, Qt::Key_Return, 4600, true},
        {"Down pressed in play once more", true, Press, Qt::Key_Down, 4700, true},
        // And the window, when it gets the keys back, starts afresh.
        {"Down repeats in the window again", false, RepeatPress, Qt::Key_Down, 5200, false},
        {"Down released in the window again", false, Release, Qt::Key_Down, 5300, false},
    };
    const char* last = "";
    for (const Step& s : steps) {
        if (*s.what)
            last = s.what;
        SCOPED_TRACE(last);
        const bool press = s.kind == Press || s.kind == RepeatPress;
        const bool repeat = s.kind == RepeatPress || s.kind == RepeatRelease;
        QWidget& target = s.toGame ? static_cast<QWidget&>(game) : dialog;
        std::vector<int>& seen =
            s.toGame ? (press ? game.downs : game.ups) : (press ? dialog.downs : dialog.ups);
        EXPECT_EQ(Arrives(target.windowHandle(), press, repeat, s.key, s.time, seen), s.arrives);
    }
    // The game saw the codes of its keys.
    ASSERT_FALSE(game.codes.empty());
    EXPECT_EQ(game.codes.front(), KeyCode::Down);
}

#ifdef PELMORA_HAVE_XCB
// On X11 each key is first judged on the X server's event, for the window the event names,
// and then again in the window Qt delivers it to. Around a change of focus the two differ: the
// last repeat the X server made for the game window can still reach the new window.
TEST_F(WindowingHeldKeys, ARepeatMadeForTheGameWindowDoesNothingInTheWindowItReaches) {
    ASSERT_NE(QAbstractEventDispatcher::instance(), nullptr);

    struct X11Step {
        const char* what;
        bool xToGame;  // the window the X server names, else the dialog
        bool qtToGame; // the window Qt delivers the key to, else the dialog
        Kind kind;
        unsigned long time;
        bool arrives;
    };
    const auto WindowOf = [&](bool toGame) {
        return (toGame ? static_cast<QWidget&>(game) : dialog).windowHandle();
    };
    using enum Kind;
    const X11Step steps[] = {
        {"Left pressed in play", true, true, Press, 100, true},
        {"Left repeats in play", true, true, RepeatRelease, 600, true},
        {"", true, true, RepeatPress, 600, true},
        {"a repeat made for the game, delivered to the new window", true, false, RepeatRelease, 700,
         false},
        {"", true, false, RepeatPress, 700, false},
        {"Left repeats in the new window", false, false, RepeatRelease, 800, false},
        {"", false, false, RepeatPress, 800, false},
        {"Left released at last", false, false, Release, 850, false},
        {"Left pressed in the window", false, false, Press, 900, true},
        {"Left released in the window", false, false, Release, 950, true},
    };
    const char* last = "";
    for (const X11Step& s : steps) {
        if (*s.what)
            last = s.what;
        SCOPED_TRACE(last);
        const bool press = s.kind == Press || s.kind == RepeatPress;
        const bool repeat = s.kind == RepeatPress || s.kind == RepeatRelease;
        xcb_key_press_event_t x{};
        x.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
        x.detail = static_cast<xcb_keycode_t>(ScanCodeOf(Qt::Key_Left));
        x.time = static_cast<xcb_timestamp_t>(s.time);
        x.event = static_cast<xcb_window_t>(WindowOf(s.xToGame)->winId());
        // Qt's focus window is the one it delivers to.
        if (QGuiApplication::focusWindow() != WindowOf(s.qtToGame)) {
            WindowOf(s.qtToGame)->requestActivate();
            for (int i = 0; i < 100 && QGuiApplication::focusWindow() != WindowOf(s.qtToGame); ++i)
                QCoreApplication::processEvents();
            ASSERT_EQ(QGuiApplication::focusWindow(), WindowOf(s.qtToGame));
        }
        qintptr result = 0;
        const bool keptBack = QAbstractEventDispatcher::instance()->filterNativeEvent(
            QByteArrayLiteral("xcb_generic_event_t"), &x, &result);
        // What arrives must also have passed the X server's event, as an input method sees a
        // key there: a held key kept back only later could still type a letter into a name.
        if (press && !s.arrives) {
            EXPECT_TRUE(keptBack);
        }
        std::vector<int>& seen =
            s.qtToGame ? (press ? game.downs : game.ups) : (press ? dialog.downs : dialog.ups);
        const bool arrived =
            !keptBack && Arrives(WindowOf(s.qtToGame), press, repeat, Qt::Key_Left, s.time, seen);
        EXPECT_EQ(arrived, s.arrives);
    }
}
#endif
