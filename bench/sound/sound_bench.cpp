// The sound player against a private PulseAudio server with a null sink.
//
// 1. The longest stall of the GUI thread over a play cycle (game start, a cue, the device's
//    close after a quiet spell, a cue that opens it again), against the same cycle with
//    sound off, run alternately in one run. Target: at most 1 ms beyond the baseline.
// 2. Cue start latency and the accuracy of a synchronous cue's wait, from a recording of
//    the sink's monitor: median and worst of 30 cues. Targets: first sample within 25 ms
//    of the call; the wait ends 0 to 15 ms after the last sample.
// 3. The median latency of a cue, call to first sample heard, with the device open and
//    closed, beside a bare SDL 2 program queueing a tone on a device kept open and on one
//    opened for each tone, as ratios.
#include "sound/Sound.h"
#include "support/PulseRig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <utility>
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

// The medians of the cue latency with the device open and closed, for the comparison.
double g_openMedian = -1;
double g_closedMedian = -1;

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
    g_openMedian = s.median;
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
    g_closedMedian = s.median;
    std::printf("A cue that opens the device again (10 cues): first sample after the call: "
                "median %.1f ms, worst %.1f ms (the game prepares the device at its start)\n",
                s.median, s.worst);
}

// The same two cases for a bare SDL 2 program: a 150 ms tone queued on a device kept open,
// and on a device opened for each tone and closed after it. Returns the medians (open,
// closed), or negative figures when the recording did not match the calls.
std::pair<double, double> MeasureBareSdl(Server& server) {
    Recorder recorder(server);
    if (!recorder.Start() || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return {-1, -1};
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    std::vector<Sint16> tone(size_t(44100) * 150 / 1000 * 2);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = (i / 2 / 50) % 2 == 0 ? 8000 : -8000;
    const auto queue = [&](SDL_AudioDeviceID device) {
        SDL_QueueAudio(device, tone.data(), Uint32(tone.size() * sizeof tone[0]));
    };
    std::vector<Clock::time_point> open, closed;
    const SDL_AudioDeviceID kept = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    SDL_PauseAudioDevice(kept, 0);
    std::this_thread::sleep_for(milliseconds(300));
    for (int i = 0; i < 10; ++i) {
        open.push_back(Clock::now());
        queue(kept);
        std::this_thread::sleep_for(milliseconds(300 + 7 * i));
    }
    SDL_CloseAudioDevice(kept);
    for (int i = 0; i < 10; ++i) {
        closed.push_back(Clock::now());
        const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        SDL_PauseAudioDevice(device, 0);
        queue(device);
        std::this_thread::sleep_for(milliseconds(400));
        SDL_CloseAudioDevice(device);
        std::this_thread::sleep_for(milliseconds(100));
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::this_thread::sleep_for(milliseconds(150));
    const std::vector<Sound> sounds = FindSounds(recorder.Samples());
    if (sounds.size() != open.size() + closed.size())
        return {-1, -1};
    std::vector<double> openMs, closedMs;
    for (size_t i = 0; i < open.size(); ++i)
        openMs.push_back(MsBetween(open[i], recorder.TimeOf(sounds[i].begin)));
    for (size_t i = 0; i < closed.size(); ++i)
        closedMs.push_back(MsBetween(closed[i], recorder.TimeOf(sounds[open.size() + i].begin)));
    return {Of(openMs).median, Of(closedMs).median};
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
    const auto [bareOpen, bareClosed] = MeasureBareSdl(server);
    if (bareOpen < 0) {
        std::printf("bare SDL 2: the recording did not match its tones\n");
    } else {
        // The recording's clock is known to a few milliseconds, so a latency that small
        // gives no ratio; the difference is shown too.
        const auto ratio = [](double game, double bare) {
            return bare >= 2.0 ? std::to_string(game / bare).substr(0, 4) : std::string("-");
        };
        std::printf("Cue latency, call to first sample heard (medians), against a bare SDL 2 "
                    "program queueing a tone:\n"
                    "  device open: game %.1f ms, bare SDL %.1f ms, ratio %s, %+.1f ms\n"
                    "  device closed: game %.1f ms, bare SDL %.1f ms, ratio %s, %+.1f ms\n",
                    g_openMedian, bareOpen, ratio(g_openMedian, bareOpen).c_str(),
                    g_openMedian - bareOpen, g_closedMedian, bareClosed,
                    ratio(g_closedMedian, bareClosed).c_str(), g_closedMedian - bareClosed);
    }
    return onTime ? 0 : 1;
}
