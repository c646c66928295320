// The sound player against a private PulseAudio server with a null sink.
//
// 1. The longest stall of the GUI thread over a play cycle (game start, a cue, the device's
//    close after a quiet spell, a cue that opens it again), against the same cycle with
//    sound off, run alternately in one run. Target: at most 1 ms beyond the baseline.
// 2. Cue start latency and the accuracy of a synchronous cue's wait, from a recording of
//    the sink's monitor: median and worst of 30 cues. Targets: first sample within 25 ms
//    of the call; the wait ends 0 to 15 ms after the last sample.
#include "sound/Sound.h"
#include "support/PulseRig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace pulse_rig;
using std::chrono::milliseconds;

namespace {
class Silence : public SoundPlayer {
public:
    void Play(const std::string&, SoundMode) override {}
};

// Runs the event loop with a 1 ms timer for `lengthMs`, calling each step at its moment
// from the timer, as the game's own handlers would run; the longest time between two
// timer runs, in milliseconds, beyond the timer's period.
double LongestStall(int lengthMs, const std::vector<std::pair<int, std::function<void()>>>& steps) {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    const auto begin = Clock::now();
    auto last = begin;
    double longest = 0;
    size_t next = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest = std::max(longest, MsBetween(last, now) - 1.0);
        const double at = MsBetween(begin, now);
        while (next < steps.size() && steps[next].first <= at)
            steps[next++].second();
        last = Clock::now();
        if (at >= lengthMs)
            QCoreApplication::quit();
    });
    timer.start();
    QCoreApplication::exec();
    return longest;
}

// The longest of the player's own calls, in milliseconds.
double g_longestCall = 0;

template <typename Call> std::function<void()> Timed(Call call) {
    return [call] {
        const auto begin = Clock::now();
        call();
        g_longestCall = std::max(g_longestCall, MsBetween(begin, Clock::now()));
    };
}

double Cycle(SoundPlayer& player) {
    const std::vector<std::string> cues{"cue.wav"};
    return LongestStall(2200, {{0, Timed([&] { player.Prepare(cues); })},
                               {100, Timed([&] { player.Play("cue.wav", SoundMode::Async); })},
                               // The device closes on its own 500 ms after the cue's end.
                               {1600, Timed([&] { player.Play("cue.wav", SoundMode::Async); })}});
}

void MeasureStalls() {
    SdlSoundPlayer sound;
    sound.SetCloseDelay(500);
    Silence silence;
    std::vector<double> on, off;
    double callOn = 0, callOff = 0;
    bool closed = true;
    for (int i = 0; i < 6; ++i) {
        g_longestCall = 0;
        off.push_back(Cycle(silence));
        callOff = std::max(callOff, g_longestCall);
        g_longestCall = 0;
        on.push_back(Cycle(sound));
        callOn = std::max(callOn, g_longestCall);
        // Let the device close, so the next cycle opens it again.
        std::this_thread::sleep_for(milliseconds(1200));
        closed = closed && !sound.IsDeviceOpen();
    }
    const double worstOn = *std::max_element(on.begin(), on.end());
    const double worstOff = *std::max_element(off.begin(), off.end());
    std::sort(on.begin(), on.end());
    std::sort(off.begin(), off.end());
    std::printf("GUI stall over a cycle with open, cue, quiet-spell close and reopen (6 cycles):\n"
                "  sound on: worst %.2f ms, median cycle %.2f ms; sound off: worst %.2f ms, "
                "median cycle %.2f ms\n"
                "  beyond the baseline: worst %.2f ms, median %.2f ms (target at most 1 ms)\n"
                "  longest call into the player: %.3f ms (sound off: %.3f ms)%s\n",
                worstOn, on[on.size() / 2], worstOff, off[off.size() / 2], worstOn - worstOff,
                on[on.size() / 2] - off[off.size() / 2], callOn, callOff,
                closed ? "" : "\n  [the device did not close between cycles]");
}

struct Figures {
    double median = 0, worst = 0, best = 0;
};

Figures Of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back(), values.front()};
}

bool MeasureLatency(Server& server) {
    Recorder recorder(server);
    if (!recorder.Start()) {
        std::printf("parec recorded nothing\n");
        return false;
    }
    SdlSoundPlayer player;
    player.Prepare({"tone.wav"});
    std::this_thread::sleep_for(milliseconds(300));
    std::vector<std::pair<Clock::time_point, Clock::time_point>> calls;
    for (int i = 0; i < 30; ++i) {
        const auto called = Clock::now();
        player.Play("tone.wav", SoundMode::Sync);
        calls.push_back({called, Clock::now()});
        // The next call lands at another point of the device's buffer cycle.
        std::this_thread::sleep_for(milliseconds(40 + 7 * i));
    }
    std::this_thread::sleep_for(milliseconds(150));
    const std::vector<Sound> sounds = FindSounds(recorder.Samples());
    if (sounds.size() != calls.size()) {
        std::printf("heard %zu cues of %zu\n", sounds.size(), calls.size());
        return false;
    }
    std::vector<double> start, end;
    for (size_t i = 0; i < calls.size(); ++i) {
        start.push_back(MsBetween(calls[i].first, recorder.TimeOf(sounds[i].begin)));
        end.push_back(MsBetween(recorder.TimeOf(sounds[i].end), calls[i].second));
    }
    const Figures s = Of(start), e = Of(end);
    std::printf("Synchronous cue on the null sink (30 cues, device open):\n"
                "  first sample after the call: median %.1f ms, worst %.1f ms (target 25 ms)\n"
                "  wait end after the last sample: median %.1f ms, earliest %.1f ms, latest "
                "%.1f ms (target 0 to 15 ms)\n",
                s.median, s.worst, e.median, e.best, e.worst);
    return s.worst <= 25.0 && e.best >= 0.0 && e.worst <= 15.0;
}

// For the record: a cue that first has to open the device after a quiet spell.
void MeasureReopen(Server& server) {
    Recorder recorder(server);
    if (!recorder.Start())
        return;
    SdlSoundPlayer player;
    player.SetCloseDelay(50);
    std::vector<Clock::time_point> calls;
    for (int i = 0; i < 10; ++i) {
        calls.push_back(Clock::now());
        player.Play("short.wav", SoundMode::Async);
        std::this_thread::sleep_for(milliseconds(300));
        if (player.IsDeviceOpen())
            std::this_thread::sleep_for(milliseconds(300));
    }
    std::this_thread::sleep_for(milliseconds(150));
    const std::vector<Sound> sounds = FindSounds(recorder.Samples());
    if (sounds.size() != calls.size()) {
        std::printf("after a quiet spell: heard %zu cues of %zu\n", sounds.size(), calls.size());
        return;
    }
    std::vector<double> start;
    for (size_t i = 0; i < calls.size(); ++i)
        start.push_back(MsBetween(calls[i], recorder.TimeOf(sounds[i].begin)));
    const Figures s = Of(start);
    std::printf("A cue that opens the device again (10 cues): first sample after the call: "
                "median %.1f ms, worst %.1f ms (the game prepares the device at its start)\n",
                s.median, s.worst);
}

bool Write(const QString& name, const std::vector<char>& bytes) {
    QFile file(name);
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Server server;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()) || !server.Start()) {
        std::printf("no private PulseAudio server:\n%s\n", server.Log().c_str());
        return 1;
    }
    server.UseFromThisProcess();
    // A reader on the sink's monitor throughout: without one, the null sink renders a second
    // ahead and then takes no samples for that long, which no sound card does.
    Recorder listener(server);
    if (!listener.Start()) {
        std::printf("parec recorded nothing\n");
        return 1;
    }
    if (!Write("cue.wav", SquareWav(300)) || !Write("tone.wav", SquareWav(150)) ||
        !Write("short.wav", SquareWav(100)))
        return 1;
    MeasureStalls();
    const bool onTime = MeasureLatency(server);
    MeasureReopen(server);
    return onTime ? 0 : 1;
}
