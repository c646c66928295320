/*
 * Runs a pulseaudio daemon and a parec recorder as child processes, and turns what parec hears
 * into timed stretches of sound. A Server must be up before a Recorder on it can start, and the
 * Recorder keeps a reference to it for the folder and socket path. The recorder's own thread moves
 * bytes from parec's pipe into the sample list, while the test thread takes copies under the same
 * lock. FindSounds gives sample indices, which TimeOf turns into moments on the steady clock. The
 * WAV helpers stand apart: one writes a test tone, the other works out a file's length.
 */
#include "support/PulseRig.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pulse_rig {
namespace {
// Starts a program with its output into `out` (or a pipe when out < 0, whose read end goes
// to *pipeRead); its environment is ours plus `env`.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int out,
            int* pipeRead) {
    // Everything the child needs is made before the fork: after it, only system calls.
    std::vector<std::string> environment(env);
    for (char** e = environ; *e != nullptr; ++e)
        environment.emplace_back(*e); // earlier entries win
    // The pointers are taken only once all strings are in place, since a growing vector may move
    // them.
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int fds[2] = {-1, -1};
    // The close-on-exec flag drops both pipe ends in the child at exec; dup2 clears it on the copy
    // that becomes standard output.
    if (pipeRead != nullptr && pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        const int target = pipeRead != nullptr ? fds[1] : out;
        if (target >= 0) {
            dup2(target, STDOUT_FILENO);
            if (pipeRead == nullptr)
                dup2(target, STDERR_FILENO);
        }
        execvpe(args[0], args.data(), envp.data());
        // A program that cannot be run still gives the caller a valid pid; the failure shows later
        // as an early exit or an ended pipe.
        _exit(127);
    }
    if (pipeRead != nullptr) {
        // While this copy of the write end stayed open, the reader would never see the end of the
        // pipe, and Recorder::Stop would wait forever in join.
        close(fds[1]);
        *pipeRead = pid > 0 ? fds[0] : -1;
        if (pid <= 0)
            close(fds[0]);
    }
    return pid;
}

// The wait leaves no zombie, and the reset makes a second call do nothing. The check matters
// because kill with -1 would signal every process the user may signal.
void Reap(pid_t& pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

bool Connects(const std::string& socketPath) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

std::vector<std::string> ServerEnv(const std::string& folder) {
    return {"HOME=" + folder, "XDG_RUNTIME_DIR=" + folder, "PULSE_RUNTIME_PATH=" + folder,
            "PULSE_STATE_PATH=" + folder, "XDG_CONFIG_HOME=" + folder};
}

// Goes from the highest byte down: 44 AC in hex becomes AC, then AC44, which is 44100.
std::uint32_t Le(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

void PutLe(std::vector<char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xff));
}
} // namespace

Server::Server() {
    char pattern[] = "/tmp/pelmora-pulse-XXXXXX";
    if (mkdtemp(pattern) != nullptr)
        m_folder = pattern;
    std::ofstream(m_folder + "/client.conf") << "autospawn = no\n";
}

Server::~Server() {
    // The daemon has to be gone before its folder is removed, or it could still write there.
    Kill();
    if (!m_folder.empty()) {
        const std::string command = "rm -rf '" + m_folder + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", m_folder.c_str());
    }
}

bool Server::Start() {
    if (m_folder.empty())
        return false;
    Kill();
    unlink(Socket().c_str());
    // Appending keeps the messages of earlier starts, so Log covers a restarted daemon's whole
    // life.
    const int log =
        open((m_folder + "/daemon.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // No configuration files, no pid file and no idle exit: only what the tests need.
    m_pid = Spawn({"pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--use-pid-file=no",
                   "--disallow-exit", "--log-target=stderr", "--log-level=error",
                   "--load=module-null-sink sink_name=pelmora rate=44100",
                   "--load=module-native-protocol-unix auth-anonymous=1 socket=" + Socket()},
                  ServerEnv(m_folder), log, nullptr);
    if (log >= 0)
        close(log);
    // Polls every 10 ms, for about 5 seconds at most.
    for (int i = 0; i < 500 && m_pid > 0; ++i) {
        if (Connects(Socket()))
            return true;
        // This call also reaps a daemon that ended early, so the pid must be forgotten: the system
        // may give it to another process, which Kill would then hit.
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        usleep(10000);
    }
    return false;
}

void Server::Kill() {
    Thaw();
    Reap(m_pid);
}

// A stopped daemon keeps its socket and connections open, so clients wait for answers instead of
// seeing an error.
void Server::Freeze() {
    if (m_pid > 0)
        kill(m_pid, SIGSTOP);
}

void Server::Thaw() {
    if (m_pid > 0)
        kill(m_pid, SIGCONT);
}

// Changes the environment of the whole process, overwriting earlier values. Call it before SDL's
// audio is initialised, which is when SDL picks its driver.
void Server::UseFromThisProcess() const {
    setenv("PULSE_SERVER", ("unix:" + Socket()).c_str(), 1);
    setenv("PULSE_CLIENTCONFIG", (m_folder + "/client.conf").c_str(), 1);
    // The client would otherwise make and read a cookie in the user's home, which tests
    // running side by side would write at once.
    setenv("PULSE_COOKIE", (m_folder + "/cookie").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
}

std::string Server::Log() const {
    std::ifstream file(m_folder + "/daemon.log");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

Recorder::Recorder(const Server& server) : m_server(server) {}

Recorder::~Recorder() {
    Stop();
}

bool Recorder::Start() {
    // Joins an earlier reader first; assigning a new thread to one still joinable would end the
    // program.
    Stop();
    {
        std::lock_guard guard(m_lock);
        m_samples.clear();
        m_originSet = false;
    }
    std::vector<std::string> env = ServerEnv(m_server.Folder());
    env.push_back("PULSE_SERVER=unix:" + m_server.Socket());
    env.push_back("PULSE_CLIENTCONFIG=" + m_server.Folder() + "/client.conf");
    env.push_back("PULSE_COOKIE=" + m_server.Folder() + "/cookie");
    // Small fragments, so that each sample arrives soon after the sink rendered it.
    m_pid = Spawn({"parec", "--device=pelmora.monitor", "--format=s16le", "--channels=1",
                   "--rate=" + std::to_string(RecordRate), "--raw", "--latency-msec=2"},
                  env, -1, &m_fd);
    if (m_pid <= 0)
        return false;
    m_reader = std::thread([this] { Read(); });
    // Waits up to about 3 seconds for more than 2205 samples, which is 50 ms of recording.
    for (int i = 0; i < 300; ++i) {
        {
            std::lock_guard guard(m_lock);
            if (m_samples.size() > RecordRate / 20)
                return true;
        }
        usleep(10000);
    }
    return false;
}

void Recorder::Stop() {
    // The order matters: killing parec ends the pipe, which ends the reader, and only then is the
    // descriptor closed, so the reader never reads from a closed or reused one. The samples stay
    // available.
    Reap(m_pid);
    if (m_reader.joinable())
        m_reader.join();
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

void Recorder::Read() {
    std::vector<char> buffer(4096);
    std::vector<char> odd;
    for (;;) {
        const ssize_t got = read(m_fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        // Taken before the lock, so that waiting for it does not make the arrival look later.
        const auto now = Clock::now();
        odd.insert(odd.end(), buffer.begin(), buffer.begin() + got);
        std::lock_guard guard(m_lock);
        // A read may end in the middle of a sample: of 5 bytes, 4 make two samples and the last
        // waits for the next read.
        const std::size_t whole = odd.size() / 2;
        for (std::size_t i = 0; i < whole; ++i)
            m_samples.push_back(std::int16_t(Le(reinterpret_cast<unsigned char*>(&odd[2 * i]), 2)));
        odd.erase(odd.begin(), odd.begin() + std::ptrdiff_t(whole * 2));
        // Every sample up to here was rendered before now, and the sink renders in real
        // time: the earliest of these bounds gives the recording's start.
        const auto origin =
            now - std::chrono::microseconds(std::int64_t(m_samples.size()) * 1000000 / RecordRate);
        // With 4410 samples in, the start is at most 100 ms before now. A chunk that arrives 3 ms
        // late gives a start 3 ms later, which the minimum discards.
        m_origin = m_originSet ? std::min(m_origin, origin) : origin;
        m_originSet = true;
    }
}

std::vector<std::int16_t> Recorder::Samples() const {
    std::lock_guard guard(m_lock);
    return m_samples;
}

// Needs at least one sample to have arrived. The answer can still move earlier while recording
// goes on.
Clock::time_point Recorder::TimeOf(std::size_t index) const {
    std::lock_guard guard(m_lock);
    return m_origin + std::chrono::microseconds(std::int64_t(index) * 1000000 / RecordRate);
}

std::vector<Sound> FindSounds(const std::vector<std::int16_t>& samples, int threshold,
                              double bridgeMs) {
    // The default 5 ms gives 220 samples, the fraction being cut off.
    const auto bridge = std::size_t(bridgeMs * RecordRate / 1000.0);
    std::vector<Sound> sounds;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(int(samples[i])) <= threshold)
            continue;
        // The end is one past the last loud sample, so the difference counts the quiet samples
        // between: loud ones at 10 and 13 give 13 - 11 = 2. Neighbours give 0, and quiet after the
        // last loud sample is never counted in.
        if (!sounds.empty() && i - sounds.back().end <= bridge) {
            sounds.back().longestGap = std::max(sounds.back().longestGap, i - sounds.back().end);
            sounds.back().end = i + 1;
        } else {
            sounds.push_back({i, i + 1});
        }
    }
    return sounds;
}

double WavMs(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0)
        return 0;
    std::uint32_t byteRate = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = Le(&bytes[at + 4], 4);
        // The byte rate lies 8 bytes into the chunk's content, after its 8-byte header, hence 16.
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && at + 20 <= bytes.size())
            byteRate = Le(&bytes[at + 16], 4);
        if (std::memcmp(&bytes[at], "data", 4) == 0 && byteRate > 0)
            return double(size) * 1000.0 / byteRate;
        // Chunks are padded to an even length: one of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return 0;
}

std::vector<char> SquareWav(int milliseconds, int rate, int level) {
    // The 64-bit product cannot overflow; 100 ms at 22050 gives 2205 frames, or 4410 bytes of
    // data.
    const auto frames = std::uint32_t(std::int64_t(rate) * milliseconds / 1000);
    std::vector<char> out;
    const char* riff = "RIFF";
    out.insert(out.end(), riff, riff + 4);
    // The size counts what follows this field: 4 bytes of WAVE, 24 of the format chunk and 8 of
    // the data header, then the samples.
    PutLe(out, 36 + frames * 2, 4);
    const char* wave = "WAVEfmt ";
    out.insert(out.end(), wave, wave + 8);
    PutLe(out, 16, 4);
    PutLe(out, 1, 2); // PCM
    PutLe(out, 1, 2); // mono
    PutLe(out, std::uint32_t(rate), 4);
    // Bytes per second, at two bytes a frame; WavMs divides by it, so 4410 bytes at 44100 give
    // back 100 ms.
    PutLe(out, std::uint32_t(rate * 2), 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    const char* data = "data";
    out.insert(out.end(), data, data + 4);
    PutLe(out, frames * 2, 4);
    // 441 Hz at 22.05 kHz: 25 samples up, 25 down; every sample is far from silence.
    for (std::uint32_t i = 0; i < frames; ++i)
        PutLe(out, std::uint16_t(std::int16_t((i / 25) % 2 == 0 ? level : -level)), 2);
    return out;
}

// Negative when the second moment comes before the first.
double MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}
} // namespace pulse_rig
