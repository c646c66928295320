#include "input/GamePads.h"

#include "input/PadSdl.h"
#include "input/SdlPads.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#ifdef __linux__
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>
#endif

using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

milliseconds SteadyNow() {
    return std::chrono::duration_cast<milliseconds>(Steady::now().time_since_epoch());
}

// While a pad has no device file to wait on, it is read this often: as often as a key's
// latency allows.
constexpr milliseconds UnwatchablePeriod{4};
// After a device came or went in /dev/input, SDL is asked for a while, as the system may
// announce the pad to SDL a moment after the file appears.
constexpr milliseconds HotplugSpell{3000};
constexpr milliseconds HotplugPeriod{100};
// Where no device can be watched (no inotify), SDL is asked once in this time whether a pad
// came.
constexpr milliseconds BlindPeriod{1000};

} // namespace

// Hands what the pads do over to the GUI thread.
class GamePads::Forward : public PadListener {
public:
    explicit Forward(GamePads& pads) : m_pads(pads) {}

    void PadAdded(int pad) override {
        Post([pad](PadKeys& keys) { keys.PadAdded(pad); });
    }
    void PadRemoved(int pad) override {
        Post([pad](PadKeys& keys) { keys.PadRemoved(pad); });
    }
    void PadMoved(int pad, PadControl control, bool held) override {
        Post([=](PadKeys& keys) { keys.PadMoved(pad, control, held); });
    }
    void PadIgnored(const std::string& name, const std::string& guid) override {
        Post([=](PadKeys& keys) { keys.PadIgnored(name, guid); });
    }

private:
    template <class Call> void Post(Call call) {
        GamePads& pads = m_pads;
        QMetaObject::invokeMethod(
            &pads,
            [&pads, call] {
                call(pads.m_keys);
                pads.ArmRepeat();
            },
            Qt::QueuedConnection);
    }

    GamePads& m_pads;
};

GamePads::GamePads(KeyTarget& target, KeyRepeat repeat, QObject* parent)
    : QObject(parent), m_keys(target, repeat, SteadyNow) {
    m_repeatTimer.setSingleShot(true);
    m_repeatTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_repeatTimer, &QTimer::timeout, this, [this] {
        m_keys.Repeat();
        ArmRepeat();
    });
}

GamePads::~GamePads() {
    m_stopping = true;
#ifdef __linux__
    if (m_stop >= 0) {
        const std::uint64_t one = 1;
        (void)!write(m_stop, &one, sizeof one);
    }
#endif
    if (m_watcher.joinable())
        m_watcher.join();
#ifdef __linux__
    if (m_stop >= 0)
        close(m_stop);
#endif
}

void GamePads::Start() {
    if (m_watcher.joinable())
        return;
#ifdef __linux__
    m_stop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
#endif
    m_watcher = std::thread([this] { Watch(); });
}

void GamePads::Watch() {
    const PadSdl* sdl = LoadPadSdl();
    if (!sdl)
        return;
    WatchPads(*sdl);
    // SDL keeps a little of its own for each thread that called it, until told.
    sdl->TLSCleanup();
}

void GamePads::ArmRepeat() {
    if (const auto next = m_keys.NextRepeat())
        m_repeatTimer.start(std::max(milliseconds(0), *next - SteadyNow()));
    else
        m_repeatTimer.stop();
}

#ifdef __linux__
namespace {

// Reads a file descriptor empty; what it held is SDL's to read on its own descriptor.
void Drain(int fd) {
    std::array<char, 4096> buffer{};
    while (read(fd, buffer.data(), buffer.size()) > 0) {
    }
}

} // namespace

void GamePads::WatchPads(const PadSdl& sdl) {
    pthread_setname_np(pthread_self(), "pelmora-pads");
    if (m_stop < 0)
        return;
    SdlPads pads(sdl);
    if (!pads.Start())
        return;
    Forward forward(*this);
    const int devices = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const auto watchInput = [devices] {
        return inotify_add_watch(devices, "/dev/input",
                                 IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO);
    };
    int inputWatch = devices >= 0 ? watchInput() : -1;
    // A system with no input device yet has no /dev/input: /dev is watched for it to come.
    int devWatch =
        devices >= 0 && inputWatch < 0 ? inotify_add_watch(devices, "/dev", IN_CREATE) : -1;
    const bool devicesWatched = inputWatch >= 0 || devWatch >= 0;
    // Each pad's device file, opened by us too: the kernel gives every reader its own copy of
    // the pad's events, so ours only tell when SDL has something to read.
    std::map<std::string, int> watched;
    Steady::time_point spellEnd{};

    while (!m_stopping) {
        pads.Pump(forward);

        const std::vector<std::string> paths = pads.Paths();
        for (auto each = watched.begin(); each != watched.end();) {
            if (std::find(paths.begin(), paths.end(), each->first) == paths.end()) {
                close(each->second);
                each = watched.erase(each);
            } else {
                ++each;
            }
        }
        for (const std::string& path : paths)
            if (!watched.count(path))
                watched[path] = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

        std::vector<pollfd> fds{{m_stop, POLLIN, 0}};
        if (devicesWatched)
            fds.push_back({devices, POLLIN, 0});
        bool unwatchable = pads.SomeUnwatchable();
        for (const auto& [path, fd] : watched) {
            if (fd >= 0)
                fds.push_back({fd, POLLIN, 0});
            else
                unwatchable = true;
        }
        int timeout = -1;
        if (unwatchable)
            timeout = static_cast<int>(UnwatchablePeriod.count());
        else if (Steady::now() < spellEnd)
            timeout = static_cast<int>(HotplugPeriod.count());
        else if (!devicesWatched)
            timeout = static_cast<int>(BlindPeriod.count());
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            break;
        if (fds[0].revents != 0)
            break;
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents == 0)
                continue;
            if (devicesWatched && fds[i].fd == devices) {
                spellEnd = Steady::now() + HotplugSpell;
                if (inputWatch < 0) {
                    inputWatch = watchInput();
                    if (inputWatch >= 0) {
                        inotify_rm_watch(devices, devWatch);
                        devWatch = -1;
                    }
                }
            }
            if ((fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
                // A pad unplugged mid-read: ours is let go now, SDL's at its next look.
                for (auto& [path, fd] : watched)
                    if (fd == fds[i].fd) {
                        close(fd);
                        fd = -1;
                    }
                spellEnd = Steady::now() + HotplugSpell;
            } else {
                Drain(fds[i].fd);
            }
        }
    }
    for (const auto& [path, fd] : watched)
        if (fd >= 0)
            close(fd);
    if (devices >= 0)
        close(devices);
}
#else
void GamePads::WatchPads(const PadSdl& sdl) {
    SdlPads pads(sdl);
    if (!pads.Start())
        return;
    Forward forward(*this);
    // No device files to wait on here: SDL is asked often while a pad is connected, and
    // seldom while none is.
    while (!m_stopping) {
        pads.Pump(forward);
        std::this_thread::sleep_for(
            pads.Paths().empty() && !pads.SomeUnwatchable() ? BlindPeriod : UnwatchablePeriod);
    }
}
#endif
