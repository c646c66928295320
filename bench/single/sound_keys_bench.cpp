// A player's keys around a cue: the game starts, a lock cue plays, and for the next 6 s a
// Left or Right press comes every 15 ms, each timed from the press to the repainted
// playfield. The device closes after its quiet spell about 3.2 s after the cue, inside the
// run. The same run with sound off is the baseline, alternated in one run, on a private
// PulseAudio server with a null sink. Target: the slowest press with sound on no more than
// 1 ms slower than the slowest with sound off.
#include "app/GameWindows.h"
#include "platform/ClockRandom.h"
#include "platform/Sound.h"
#include "platform/SurfaceWidget.h"
#include "single/Block1.h"
#include "support/PulseRig.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

using namespace pulse_rig;

namespace {
// Sends the game's sound to the real player or nowhere, switched between runs.
class SwitchedSound : public SoundPlayer {
public:
    explicit SwitchedSound(SoundPlayer& real) : m_real(real) {}
    void Play(const QString& fileName, SoundMode mode) override {
        if (On)
            m_real.Play(fileName, mode);
    }
    void Prepare(const QStringList& fileNames) override {
        if (On)
            m_real.Prepare(fileNames);
    }
    bool On = false;

private:
    SoundPlayer& m_real;
};

class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};

struct Run {
    double slowest = 0;      // ms, the slowest press of the run
    double slowestQuiet = 0; // ms, the slowest from 2.5 s to 4.5 s after the cue
    double p99 = 0;
};

Run PressesAfterACue(Block1& window, SoundPlayer& sound) {
    window.Game().Start();
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the device opens meanwhile
    sound.Play(QStringLiteral("blockbsl.wav"), SoundMode::Async);
    const auto cue = Clock::now();
    PaintCounter counter(*window.GameArea());
    std::vector<double> all;
    Run run;
    for (int i = 0; MsBetween(cue, Clock::now()) < 6000; ++i) {
        const auto due = cue + std::chrono::milliseconds(15 * i);
        while (Clock::now() < due) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Back and forth, so the item never rests against a wall; no fall between presses.
        window.Game().Timer1.SetEnabled(false);
        const Qt::Key key = (i / 2) % 2 == 0 ? Qt::Key_Left : Qt::Key_Right;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        const int paints = counter.Paints;
        const auto pressed = Clock::now();
        QApplication::sendEvent(&window, &press);
        for (int spin = 0; spin < 1000 && counter.Paints == paints; ++spin)
            QApplication::processEvents();
        const double ms = MsBetween(pressed, Clock::now());
        all.push_back(ms);
        run.slowest = std::max(run.slowest, ms);
        const double at = MsBetween(cue, pressed);
        if (at >= 2500 && at <= 4500)
            run.slowestQuiet = std::max(run.slowestQuiet, ms);
    }
    std::sort(all.begin(), all.end());
    run.p99 = all[all.size() * 99 / 100];
    return run;
}
} // namespace

int main(int argc, char* argv[]) {
    Server server;
    if (!server.Start()) {
        std::printf("no private PulseAudio server:\n%s\n", server.Log().c_str());
        return 1;
    }
    server.UseFromThisProcess();
    // A reader on the sink's monitor, as a sound card would take the samples in real time.
    Recorder listener(server);
    if (!listener.Start())
        return 1;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SdlSoundPlayer real;
    SwitchedSound sound(real);
    ClockRandom random;
    GameWindows windows(sound, random);
    Block1& window = windows.SinglePlayerWindow();
    window.show();

    Run on, off;
    for (int round = 0; round < 3; ++round) {
        sound.On = false;
        const Run a = PressesAfterACue(window, sound);
        sound.On = true;
        const Run b = PressesAfterACue(window, sound);
        off = {std::max(off.slowest, a.slowest), std::max(off.slowestQuiet, a.slowestQuiet),
               std::max(off.p99, a.p99)};
        on = {std::max(on.slowest, b.slowest), std::max(on.slowestQuiet, b.slowestQuiet),
              std::max(on.p99, b.p99)};
        // Let the device close before the next round, which opens it again at its start.
        std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    }
    std::printf(
        "key press to repainted playfield, a press every 15 ms for 6 s after a lock cue "
        "(3 rounds):\n"
        "  sound on: slowest %.2f ms, slowest 2.5-4.5 s after the cue %.2f ms, p99 %.2f ms\n"
        "  sound off: slowest %.2f ms, slowest 2.5-4.5 s after the cue %.2f ms, p99 %.2f "
        "ms\n"
        "  beyond the baseline: %.2f ms (target at most 1 ms)\n",
        on.slowest, on.slowestQuiet, on.p99, off.slowest, off.slowestQuiet, off.p99,
        on.slowest - off.slowest);
    return 0;
}
