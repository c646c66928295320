// A player's keys around a cue: the game starts, a lock cue plays, and for the next 6 s a
// Left or Right press is due every 15 ms, each timed from its due moment to the repainted
// playfield, as a key event from the window system would wait for whatever the GUI thread
// is doing when it comes. The device closes after its quiet spell about 3.2 s after the cue, inside
// the run. The same run with sound off is the baseline, alternated in one run, on a private
// PulseAudio server with a null sink. Target: the slowest press with sound on no more than
// 1 ms slower than the slowest with sound off.
#include "PaintCounter.h"
#include "app/GameWindows.h"
#include "platform/ClockRandom.h"
#include "settings/ModBlock.h"
#include "sound/Sound.h"
#include "support/PulseRig.h"
#include "ui/single/Block1.h"
#include "windowing/SurfaceWidget.h"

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
    void Play(const std::string& fileName, SoundMode mode) override {
        if (On)
            m_real.Play(fileName, mode);
    }
    void Prepare(const std::vector<std::string>& fileNames) override {
        if (On)
            m_real.Prepare(fileNames);
    }
    bool On = false;

private:
    SoundPlayer& m_real;
};

struct Run {
    double slowest = 0;      // ms, the slowest press of the run
    double slowestQuiet = 0; // ms, the slowest from 2.5 s to 4.5 s after the cue
    double p99 = 0;
};

Run PressesAfterACue(Block1& window, SoundPlayer& sound) {
    window.Game().Start(ModBlock::Current());
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the device opens meanwhile
    sound.Play("blockbsl.wav", SoundMode::Async);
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
        window.Game().Pause();
        const Qt::Key key = (i / 2) % 2 == 0 ? Qt::Key_Left : Qt::Key_Right;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        const int paints = counter.Paints;
        QApplication::sendEvent(&window, &press);
        for (int spin = 0; spin < 1000 && counter.Paints == paints; ++spin)
            QApplication::processEvents();
        const double ms = MsBetween(due, Clock::now());
        all.push_back(ms);
        run.slowest = std::max(run.slowest, ms);
        const double at = MsBetween(cue, due);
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

    std::vector<Run> on, off;
    for (int round = 0; round < 5; ++round) {
        sound.On = false;
        off.push_back(PressesAfterACue(window, sound));
        sound.On = true;
        on.push_back(PressesAfterACue(window, sound));
        // Let the device close before the next round, which opens it again at its start.
        std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    }
    const auto worst = [](const std::vector<Run>& runs, double Run::*figure) {
        double w = 0;
        for (const Run& r : runs)
            w = std::max(w, r.*figure);
        return w;
    };
    const auto median = [](const std::vector<Run>& runs, double Run::*figure) {
        std::vector<double> v;
        for (const Run& r : runs)
            v.push_back(r.*figure);
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("key press due to repainted playfield, a press every 15 ms for 6 s after a lock "
                "cue (5 rounds each):\n"
                "  sound on: slowest %.2f ms (median round %.2f ms), slowest 2.5-4.5 s after the "
                "cue %.2f ms, p99 %.2f ms\n"
                "  sound off: slowest %.2f ms (median round %.2f ms), slowest 2.5-4.5 s after the "
                "cue %.2f ms, p99 %.2f ms\n"
                "  beyond the baseline: slowest %.2f ms, median round %.2f ms (target at most "
                "1 ms)\n",
                worst(on, &Run::slowest), median(on, &Run::slowest), worst(on, &Run::slowestQuiet),
                worst(on, &Run::p99), worst(off, &Run::slowest), median(off, &Run::slowest),
                worst(off, &Run::slowestQuiet), worst(off, &Run::p99),
                worst(on, &Run::slowest) - worst(off, &Run::slowest),
                median(on, &Run::slowest) - median(off, &Run::slowest));
    return 0;
}
