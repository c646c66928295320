#include "input/GamePads.h"
#include "input/RecordingWindow.h"
#include "support/VirtualPad.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using std::chrono::milliseconds;

namespace {

// Runs the event loop until `done`, for up to a generous while: the watcher's thread may be
// slow to be scheduled on a loaded machine.
bool WaitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(std::chrono::seconds(20));
    QTimer wake;
    wake.start(10);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// The watcher on its own thread: it finds the pads that are there when it starts, hands what
// they do to the GUI thread, and lets go of a pad unplugged.
TEST(InputGamePads, TheWatcherHandsThePadsOverToTheGuiThread) {
    // SDL's joysticks are started here too, to make a pad before the watcher starts.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    RecordingWindow window;
    {
        VirtualPad pad("waiting pad");
        ASSERT_TRUE(pad.Attached());
        GamePads pads(window, KeyRepeat{milliseconds(100000), milliseconds(100000)});
        pads.Start();
        pad.Button(SDL_CONTROLLER_BUTTON_A, true);
        ASSERT_TRUE(WaitFor([&] { return !window.keys.empty(); }));
        EXPECT_EQ(window.Take(), Keys{"press Space"});
        pad.Button(SDL_CONTROLLER_BUTTON_A, false);
        ASSERT_TRUE(WaitFor([&] { return !window.keys.empty(); }));
        EXPECT_EQ(window.Take(), Keys{"release Space"});
        pad.Unplug();
        ASSERT_TRUE(WaitFor([&] { return window.keys.size() >= 2; }));
        EXPECT_EQ(window.Take(), (Keys{"press F8", "release F8"}));
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

} // namespace
