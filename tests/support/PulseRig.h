#pragma once

// A private PulseAudio server with one null sink, and a recorder of that sink's monitor, for
// hearing what the game plays on a real sound server. The daemon lives in its own temporary
// folder (runtime, state, home and socket) and never touches a system or user server.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace pulse_rig {
using Clock = std::chrono::steady_clock;

// Sample rate of the recording, one channel.
constexpr int RecordRate = 44100;

class Server {
public:
    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Starts the daemon and waits until it takes connections; false if it did not come up.
    bool Start();
    // Kills the daemon at once, as a crash would.
    void Kill();
    // Stops and continues the daemon, as a hung server would.
    void Freeze();
    void Thaw();
    bool Running() const { return m_pid > 0; }

    // Points this process's PulseAudio clients (SDL's back end) at this server only, never
    // starting one of their own.
    void UseFromThisProcess() const;

    const std::string& Folder() const { return m_folder; }
    std::string Socket() const { return m_folder + "/native"; }
    // The daemon's own messages, for a failure report.
    std::string Log() const;

private:
    std::string m_folder;
    pid_t m_pid = -1;
};

// One recording of the sink's monitor, with the moment each sample left the sink.
class Recorder {
public:
    explicit Recorder(const Server& server);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Starts parec afresh and waits for its first samples; false if none came.
    bool Start();
    // Stops parec (if still running) and its reader.
    void Stop();

    // The samples so far.
    std::vector<std::int16_t> Samples() const;
    // When sample `index` was rendered by the sink, from the arrival of the recording: the
    // sink renders in real time, so the earliest arrival bounds them all.
    Clock::time_point TimeOf(std::size_t index) const;

private:
    void Read();

    const Server& m_server;
    pid_t m_pid = -1;
    int m_fd = -1;
    std::thread m_reader;
    mutable std::mutex m_lock;
    std::vector<std::int16_t> m_samples;
    Clock::time_point m_origin = Clock::time_point::max();
    bool m_originSet = false;
};

// A stretch of sound in a recording, in samples [begin, end), and the longest quiet gap it
// bridged (a tone's zero crossings are a sample or two, a dropout is milliseconds).
struct Sound {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t longestGap = 0;
    double Ms() const { return double(end - begin) * 1000.0 / RecordRate; }
    double LongestGapMs() const { return double(longestGap) * 1000.0 / RecordRate; }
};

// The sounds in a recording: runs above `threshold`, with quiet gaps shorter than
// `bridgeMs` inside one sound.
std::vector<Sound> FindSounds(const std::vector<std::int16_t>& samples, int threshold = 100,
                              double bridgeMs = 5.0);

// How long a WAV file's sound lasts, from its header; 0 when it cannot tell.
double WavMs(const std::string& path);

// A 16-bit mono PCM WAV file of a steady square tone that starts and stops sharply, so a
// recording shows its first and last sample.
std::vector<char> SquareWav(int milliseconds, int rate = 22050, int level = 8000);

double MsBetween(Clock::time_point from, Clock::time_point to);
} // namespace pulse_rig
