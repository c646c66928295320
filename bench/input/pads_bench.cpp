// The gamepads against the keyboard, side by side in one run.
//
// Latency: from a press to the repaint of the playfield, for a key sent to the game window as
// the window system sends it, and for a button of an SDL virtual pad read as the game reads
// pads, on the GUI thread and through the watcher's thread.
//
// Idle: wake-ups (context switches of every thread of the process) and CPU time per second
// while nothing happens, for the game without pads (what the keyboard alone costs), with the
// pad watcher and no pad, and with a pad connected that has no device file to wait on (a
// virtual one, read every few milliseconds: an evdev pad is waited on and costs nothing).
#include "../single/PaintCounter.h"
#include "app/GameWindows.h"
#include "core/SoundPlayer.h"
#include "input/GamePads.h"
#include "input/PadKeys.h"
#include "input/SdlPads.h"
#include "platform/ClockRandom.h"
#include "settings/ModBlock.h"
#include "support/VirtualPad.h"
#include "ui/single/Block1.h"
#include "windowing/ActiveWindowKeys.h"
#include "windowing/SurfaceWidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

class Silence : public SoundPlayer {
public:
    void Play(const std::string&, SoundMode) override {}
};

struct Figures {
    double mean = 0, p99 = 0;
};

Figures Summary(std::vector<double> us) {
    Figures f;
    for (double v : us)
        f.mean += v;
    f.mean /= double(us.size());
    std::sort(us.begin(), us.end());
    f.p99 = us[us.size() * 99 / 100];
    return f;
}

// From `press(i)` to the end of the playfield's repaint, `presses` times, each after
// `before(i)`.
Figures Measure(Block1& window, const std::function<void(int)>& before,
                const std::function<void(int)>& press, int presses) {
    PaintCounter counter(*window.GameArea());
    std::vector<double> us;
    QElapsedTimer clock;
    for (int i = 0; i < presses; ++i) {
        window.Game().Pause();
        before(i);
        QApplication::processEvents();
        const int paints = counter.Paints;
        clock.start();
        press(i);
        while (counter.Paints == paints && clock.elapsed() < 1000)
            QApplication::processEvents();
        us.push_back(double(clock.nsecsElapsed()) / 1000.0);
    }
    return Summary(us);
}

// Context switches of every thread of the process so far.
long Switches() {
    long total = 0;
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream status(("/proc/self/task/" + task + "/status").toStdString());
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(line.find(':') + 1));
    }
    return total;
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Idle {
    double wakeups = 0, cpuMs = 0; // per second
};

// The process left alone in its event loop for a while.
Idle MeasureIdle(int seconds) {
    QApplication::processEvents();
    const long switches = Switches();
    const double cpu = CpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double elapsed = double(clock.elapsed()) / 1000.0;
    // The measuring itself (one read of /proc per thread) is left in: it is the same for all.
    return {double(Switches() - switches) / elapsed, (CpuSeconds() - cpu) * 1000.0 / elapsed};
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Silence silence;
    ClockRandom random;
    GameWindows windows(silence, random);
    Block1& window = windows.SinglePlayerWindow();
    window.show();
    window.activateWindow();
    window.Game().Start(ModBlock::Current());
    QApplication::processEvents();
    const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right};
    const SDL_GameControllerButton buttons[] = {SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                                                SDL_CONTROLLER_BUTTON_DPAD_RIGHT};

    // Idle first, while no pad has been made. SDL's joysticks are started here too, so that
    // virtual pads can be made before a watcher starts and finds them.
    const Idle keyboard = MeasureIdle(3);
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    ActiveWindowKeys target;
    Idle watcherNoPad, watcherPad;
    Figures watcherLatency;
    {
        GamePads pads(target, KeyRepeat{});
        pads.Start();
        MeasureIdle(1);
        watcherNoPad = MeasureIdle(3);
    }
    {
        VirtualPad pad("bench pad");
        GamePads pads(target, KeyRepeat{});
        pads.Start();
        MeasureIdle(1);
        watcherPad = MeasureIdle(3);
        // Back and forth, so the item never rests against a wall; each press released again
        // before the next.
        watcherLatency = Measure(
            window,
            [&](int) {
                pad.Button(buttons[0], false);
                pad.Button(buttons[1], false);
                QElapsedTimer wait;
                wait.start();
                while (wait.elapsed() < 10)
                    QApplication::processEvents();
            },
            [&](int i) { pad.Button(buttons[(i / 2) % 2], true); }, 400);
    }

    // The pad read on the GUI thread, against the key, alternately.
    const PadSdl* sdl = LoadPadSdl();
    if (!sdl) {
        std::printf("no SDL: pads not measured\n");
        return 1;
    }
    SdlPads reader(*sdl);
    reader.Start();
    PadKeys padKeys(target, KeyRepeat{}, [] { return std::chrono::milliseconds(0); });
    VirtualPad pad("bench pad");
    reader.Pump(padKeys);
    const int presses = 2000;
    Figures key, padFigures;
    for (int round = 0; round < 3; ++round) {
        key = Measure(
            window, [](int) {},
            [&](int i) {
                QKeyEvent press(QEvent::KeyPress, keys[(i / 2) % 2], Qt::NoModifier,
                                113 + (i / 2) % 2, 0, 0);
                QApplication::sendEvent(window.windowHandle(), &press);
                QKeyEvent release(QEvent::KeyRelease, keys[(i / 2) % 2], Qt::NoModifier,
                                  113 + (i / 2) % 2, 0, 0);
                QApplication::sendEvent(window.windowHandle(), &release);
            },
            presses);
        padFigures = Measure(
            window, [](int) {},
            [&](int i) {
                const SDL_GameControllerButton button = buttons[(i / 2) % 2];
                pad.Button(button, true);
                reader.Pump(padKeys);
                pad.Button(button, false);
                reader.Pump(padKeys);
            },
            presses);
    }
    std::printf(
        "press to updated playfield: key mean %.1f us, p99 %.1f us; pad on the GUI thread "
        "mean %.1f us, p99 %.1f us (ratio %.2f, difference %.1f us; target within 2000 us)\n",
        key.mean, key.p99, padFigures.mean, padFigures.p99, padFigures.mean / key.mean,
        padFigures.mean - key.mean);
    std::printf("press to updated playfield through the watcher's thread, virtual pad read every "
                "4 ms: mean %.1f us, p99 %.1f us (difference to the key %.1f us)\n",
                watcherLatency.mean, watcherLatency.p99, watcherLatency.mean - key.mean);
    std::printf("idle, per second: keyboard only %.1f wake-ups, %.2f ms CPU; pad watcher, no pad "
                "%.1f wake-ups (ratio %.2f), %.2f ms CPU; watcher and a virtual pad %.1f wake-ups "
                "(ratio %.2f), %.2f ms CPU\n",
                keyboard.wakeups, keyboard.cpuMs, watcherNoPad.wakeups,
                watcherNoPad.wakeups / std::max(keyboard.wakeups, 0.1), watcherNoPad.cpuMs,
                watcherPad.wakeups, watcherPad.wakeups / std::max(keyboard.wakeups, 0.1),
                watcherPad.cpuMs);
    return 0;
}
