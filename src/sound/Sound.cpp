#include "sound/Sound.h"

#include "core/GameFiles.h"
#include "sound/Cue.h"
#include "sound/SdlLibrary.h"
#include "sound/SoundClock.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace {
using TimePoint = SoundClock::TimePoint;
using std::chrono::milliseconds;

// How long the device stays open after the last sound: a burst of cues reuses it, and an
// idle game keeps no audio thread awake.
constexpr int DefaultCloseDelayMs = 3000;
// After a failed open no cue tries again for a while: without a device every try would
// cost the worker time, and a lost server may come back.
constexpr milliseconds RetryDelay(1000);
// A cue that could not start this long after its call (a stuck device) is dropped rather
// than played late.
constexpr milliseconds StaleRequest(1000);
// A device that has played and whose callback has not run for this long has stopped
// (server gone, device unplugged, or stuck); it runs every buffer, 11.6 ms, while it works.
constexpr milliseconds SilentDevice(200);
// A freshly opened device may wait this long for the server or the card to start taking
// its buffers, before its first or after it: an idle PulseAudio sink takes up to two
// seconds, and a card or a headset waking up a second or more. The cue waits with it and
// plays late but whole; only a device that never starts counts as lost.
constexpr milliseconds StartingDevice(3000);
// While the worker is inside an SDL call for this long, the device is taken as stuck and
// a synchronous cue does not wait for it.
constexpr milliseconds StuckWorker(500);
// How long the player's end waits for the worker to close the device.
constexpr milliseconds ShutdownWait(1000);
// 512 frames, 11.6 ms at 44.1 kHz: a cue starts within about two buffers of its call.
constexpr Uint16 BufferFrames = 512;

using CuePtr = std::shared_ptr<const Cue>;

// The game folder's cue, or the installed game's own copy when the folder has none. The
// game folder's is its bare name, opened relative to the working folder: the folder's own
// name may be bytes that no QString holds (a GBK folder in a GBK locale), and the game
// never changes folder once its windows are up.
QString DataFile(const std::string& name) {
    return QFile::decodeName(GameFiles::DataFilePath(name).c_str());
}

// Cues are bare names in the working directory, never paths.
bool IsBareName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

// SDL as the game finds it, loaded at the first sound; ALSA is quietened before SDL's ALSA
// back end opens its first device.
const SdlApi* LoadSystemSdl() {
    const SdlApi* sdl = LoadSdl();
    if (sdl != nullptr)
        QuietenAlsa();
    return sdl;
}

class SteadyClock final : public SoundClock {
public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   TimePoint until) override {
        wake.wait_until(lock, until);
    }
    void Wake(std::condition_variable& wake) override { wake.notify_all(); }
};
} // namespace

SoundClock& SoundClock::Steady() {
    // Never destroyed: a worker left behind in a stuck system call may still ask it the time
    // while the program ends.
    static SteadyClock* const clock = new SteadyClock;
    return *clock;
}

// Everything the caller's thread, the worker and SDL's audio callback share, under one
// lock. Nobody holds the lock across an SDL call that can wait (only the callback looks at
// its device's status under it), nor across a look at the file system: closing a device
// waits for its audio thread, which takes this lock in the callback.
struct SdlSoundPlayer::Shared {
    Shared(SdlLoader load, SoundClock& time) : loadSdl(std::move(load)), clock(time) {}

    // The fate of one call of Play. Only the latest call may sound: each call takes the
    // place of the one before and stops its sound.
    struct Call {
        enum class Phase {
            Waiting, // handed to the worker, which has not taken it up yet
            Taken,   // the worker opens the device or loads the cue for it
            Playing, // its cue is in the mixer
            Ended,   // its last sample leaves the device at endsAt, or it was cut off then
            Refused, // it plays nothing: no file, no device, no playable cue, or too late
        };
        quint64 id = 0;
        Phase phase = Phase::Refused;
        TimePoint endsAt{};

        bool Pending() const { return phase == Phase::Waiting || phase == Phase::Taken; }
        // Samples of it are still to leave the device.
        bool Sounding(TimePoint now) const {
            return phase == Phase::Playing || (phase == Phase::Ended && now < endsAt);
        }
    };
    using Phase = Call::Phase;

    // From the caller to the worker.
    struct Requests {
        struct Play {
            quint64 id = 0;
            QString path;
            TimePoint calledAt;
        };
        // The latest call, until the worker takes it up.
        std::optional<Play> play;
        std::optional<QStringList> prepare;
        bool quit = false;
    };

    // What the callback copies into the device's buffers: the cue of the latest call, which
    // is Playing exactly while its cue is here.
    struct Mixer {
        CuePtr cue;
        size_t position = 0;
    };

    // The device the worker holds, as the callers and the callback see it.
    struct Device {
        bool open = false;
        // For the callback's look at its own device.
        const SdlApi* sdl = nullptr;
        SDL_AudioDeviceID id = 0;
        DeviceFormat format;
        // From the filling of a buffer to its first sample leaving the device.
        std::chrono::microseconds outputDelay{};
        TimePoint openedAt{};
        std::optional<TimePoint> firstCallback;
        TimePoint lastCallback{};
        // A callback came a buffer's time after the first: the device takes buffers as it
        // plays them, and from now on a silence means it has stopped.
        bool played = false;
        // The callback found it no longer playing.
        bool lost = false;
        // The last device was lost, and no new one has opened since.
        bool lastLost = false;
        TimePoint closeAt{};
        std::optional<TimePoint> failedAt;
    };

    struct WorkerState {
        bool running = false;
        // Since when the worker has been inside SDL calls that can wait on the sound system.
        std::optional<TimePoint> busySince;
    };

    const SdlLoader loadSdl;
    SoundClock& clock;
    std::mutex lock;
    std::condition_variable workerWake;
    std::condition_variable callerWake;

    Call call;
    Requests requests;
    Mixer mixer;
    Device device;
    WorkerState worker;
    int closeDelayMs = DefaultCloseDelayMs;
    // How much sound of cues the devices have taken from the callback.
    std::chrono::nanoseconds soundTaken{};
    std::map<QString, CuePtr> cues;

    // The cue for path in the current device format, if it is loaded.
    CuePtr Ready(const QString& path) const {
        const auto found = cues.find(path);
        if (found == cues.end() || !(found->second->format == device.format))
            return nullptr;
        return found->second;
    }

    // When the open device counts as lost unless its callback runs again.
    TimePoint LostAt() const {
        return device.played ? device.lastCallback + SilentDevice
                             : device.openedAt + StartingDevice;
    }

    bool DeviceAlive(TimePoint now) const { return device.open && !device.lost && now < LostAt(); }

    bool RetryBlocked(TimePoint now) const {
        return device.failedAt.has_value() && now - *device.failedAt < RetryDelay;
    }

    // When the worker, inside an SDL call now, counts as stuck; never while it is outside one.
    TimePoint StuckAt() const {
        return worker.busySince.has_value() ? *worker.busySince + StuckWorker : TimePoint::max();
    }

    bool WorkerStuck(TimePoint now) const { return now >= StuckAt(); }

    // A new call takes the place of the latest, which stops sounding at once.
    quint64 NewCall() {
        call = Call{call.id + 1, Phase::Refused, {}};
        requests.play.reset();
        mixer = Mixer{};
        return call.id;
    }

    // Starts the latest call's cue; the callback takes it up at its next buffer.
    void Start(const CuePtr& cue, TimePoint now) {
        mixer = Mixer{cue, 0};
        call.phase = Phase::Playing;
        device.closeAt = std::max(device.closeAt, now + cue->Length() + milliseconds(closeDelayMs));
    }

    void Refuse(quint64 id) {
        if (call.id != id)
            return; // a newer call came meanwhile
        call.phase = Phase::Refused;
        clock.Wake(callerWake);
    }

    // The device stops playing the latest call: nothing more of it will be heard.
    void CutOff(TimePoint now) {
        mixer = Mixer{};
        if (call.phase == Phase::Playing || (call.phase == Phase::Ended && call.endsAt > now)) {
            call.phase = Phase::Ended;
            call.endsAt = now;
        }
        clock.Wake(callerWake);
    }

    // SDL's audio callback: copies the cue playing into the device's buffer, and notes when
    // its last sample will have left the device.
    void Fill(Uint8* stream, int length) {
        const TimePoint now = clock.Now();
        std::lock_guard guard(lock);
        if (!device.firstCallback.has_value()) {
            device.firstCallback = now;
        } else if (!device.played && now - *device.firstCallback >= device.outputDelay / 2) {
            // From now on a silence tells of a lost device: whoever waits looks again.
            device.played = true;
            clock.Wake(callerWake);
            clock.Wake(workerWake);
        }
        device.lastCallback = now;
        // SDL goes on calling back a device it has lost (server gone, device unplugged), in
        // real time, so that its users do not hang; only the device's status tells.
        const bool lost = device.sdl->GetAudioDeviceStatus(device.id) != SDL_AUDIO_PLAYING;
        if (lost && !device.lost) {
            clock.Wake(callerWake);
            clock.Wake(workerWake);
        }
        device.lost = lost;
        size_t written = 0;
        if (mixer.cue != nullptr && !device.lost) {
            const std::vector<Uint8>& samples = mixer.cue->samples;
            written = std::min(size_t(length), samples.size() - mixer.position);
            std::memcpy(stream, samples.data() + mixer.position, written);
            mixer.position += written;
            const std::chrono::nanoseconds played = device.format.Duration(written);
            soundTaken += played;
            if (mixer.position == samples.size()) {
                // The buffer plays after the one the device holds now, so its samples leave
                // about one buffer from now, and the cue's last one `written` bytes later.
                call.phase = Phase::Ended;
                call.endsAt = now + device.outputDelay +
                              std::chrono::duration_cast<std::chrono::microseconds>(played);
                // A device slow to start plays the cue late: its quiet spell begins at the end.
                device.closeAt = std::max(device.closeAt, call.endsAt + milliseconds(closeDelayMs));
                mixer = Mixer{};
                clock.Wake(callerWake);
            }
        }
        std::memset(stream + written, device.format.silence, size_t(length) - written);
    }
};

namespace {
using Shared = SdlSoundPlayer::Shared;
using Phase = Shared::Phase;

void SDLCALL FillCallback(void* userdata, Uint8* stream, int length) {
    static_cast<Shared*>(userdata)->Fill(stream, length);
}

// A stretch of the worker inside SDL calls that can wait on the sound system (a server gone
// or hung): while one lasts longer than StuckWorker, no cue waits for the worker.
class BusySpell {
public:
    explicit BusySpell(Shared& shared) : m_s(shared) {
        std::lock_guard guard(m_s.lock);
        m_s.worker.busySince = m_s.clock.Now();
        // A synchronous cue waiting for the worker now waits at most until it is stuck.
        m_s.clock.Wake(m_s.callerWake);
    }
    ~BusySpell() {
        std::lock_guard guard(m_s.lock);
        m_s.worker.busySince.reset();
    }
    BusySpell(const BusySpell&) = delete;
    BusySpell& operator=(const BusySpell&) = delete;

private:
    Shared& m_s;
};

// The worker's side: the one thread that calls SDL, apart from SDL's own audio thread.
class Worker {
public:
    explicit Worker(std::shared_ptr<Shared> shared) : m_s(std::move(shared)) {}

    void Run() {
        std::unique_lock guard(m_s->lock);
        for (;;) {
            Shared::Requests& requests = m_s->requests;
            if (requests.quit)
                break;
            if (requests.play.has_value()) {
                const Shared::Requests::Play request = *requests.play;
                requests.play.reset();
                if (m_s->call.id == request.id)
                    m_s->call.phase = Phase::Taken;
                guard.unlock();
                Handle(request);
                guard.lock();
                continue;
            }
            if (requests.prepare.has_value()) {
                const QStringList paths = *requests.prepare;
                requests.prepare.reset();
                guard.unlock();
                PrepareDevice(paths);
                guard.lock();
                continue;
            }
            if (m_id == 0)
                break; // nothing to do and no device: the thread ends
            const TimePoint now = m_s->clock.Now();
            if (!m_s->DeviceAlive(now)) {
                // It goes now, and the next cue opens another.
                guard.unlock();
                CloseLost();
                guard.lock();
                continue;
            }
            const bool sounding = m_s->call.Sounding(now);
            if (!sounding && now >= m_s->device.closeAt) {
                guard.unlock();
                Close();
                guard.lock();
                continue;
            }
            m_s->clock.WaitUntil(guard, m_s->workerWake,
                                 sounding ? m_s->LostAt() : m_s->device.closeAt);
        }
        guard.unlock();
        if (m_id != 0)
            Close();
        // SDL keeps an error message per thread, and frees it only for threads of its own.
        if (m_sdl != nullptr)
            m_sdl->TLSCleanup();
        guard.lock();
        m_s->worker.running = false;
        m_s->clock.Wake(m_s->callerWake);
        guard.unlock();
        m_s->clock.ThreadEnded();
    }

private:
    void Handle(const Shared::Requests::Play& request) {
        const auto stale = [&] { return m_s->clock.Now() - request.calledAt > StaleRequest; };
        if (stale() || !EnsureDevice()) {
            std::lock_guard guard(m_s->lock);
            m_s->Refuse(request.id);
            return;
        }
        const CuePtr cue = Load(request.path);
        {
            std::lock_guard guard(m_s->lock);
            // Opening the device or reading the file may itself have hung past the bound.
            if (cue == nullptr || stale())
                m_s->Refuse(request.id);
            else if (m_s->call.id == request.id)
                m_s->Start(cue, m_s->clock.Now());
        }
        StartDevice();
    }

    void PrepareDevice(const QStringList& paths) {
        if (!EnsureDevice())
            return;
        for (const QString& path : paths)
            Load(path);
        StartDevice();
    }

    // The device open and playing, reopened when it has stopped.
    bool EnsureDevice() {
        bool alive = false;
        {
            std::lock_guard guard(m_s->lock);
            const TimePoint now = m_s->clock.Now();
            if (m_id == 0 && m_s->RetryBlocked(now))
                return false;
            alive = m_s->DeviceAlive(now);
        }
        if (m_id != 0 && alive && m_sdl->GetAudioDeviceStatus(m_id) == SDL_AUDIO_PLAYING)
            return true;
        if (m_id != 0)
            CloseLost();
        const bool opened = Open();
        std::lock_guard guard(m_s->lock);
        if (opened)
            m_s->device.failedAt.reset();
        else
            m_s->device.failedAt = m_s->clock.Now();
        return opened;
    }

    bool Open() {
        if (m_sdl == nullptr)
            m_sdl = m_s->loadSdl();
        if (m_sdl == nullptr)
            return false;
        const BusySpell busy(*m_s);
        // SDL would otherwise take over Ctrl+C and the termination signal from the game.
        m_sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        m_sdl->SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Pelmora");
        if (m_sdl->InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = BufferFrames;
        want.callback = FillCallback;
        want.userdata = m_s.get();
        SDL_AudioSpec have{};
        m_id = m_sdl->OpenAudioDevice(nullptr, 0, &want, &have,
                                      SDL_AUDIO_ALLOW_FREQUENCY_CHANGE |
                                          SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        const DeviceFormat format{have.freq, have.format, have.channels, have.silence};
        if (m_id == 0 || format.freq <= 0 || format.FrameBytes() <= 0) {
            if (m_id != 0)
                m_sdl->CloseAudioDevice(m_id);
            m_id = 0;
            m_sdl->QuitSubSystem(SDL_INIT_AUDIO); // some back ends keep a hot-plug thread
            return false;
        }
        {
            std::lock_guard guard(m_s->lock);
            const TimePoint now = m_s->clock.Now();
            Shared::Device& device = m_s->device;
            device.open = true;
            device.sdl = m_sdl;
            device.id = m_id;
            device.format = format;
            device.outputDelay =
                std::chrono::microseconds(qint64(have.samples) * 1000000 / have.freq);
            device.openedAt = now;
            device.firstCallback.reset();
            device.lastCallback = now;
            device.played = false;
            device.lost = false;
            device.lastLost = false;
            device.closeAt = now + milliseconds(m_s->closeDelayMs);
        }
        m_paused = true;
        return true;
    }

    // A device opens paused, and runs once the cue it was opened for is in the mixer: its
    // first buffer then holds the cue's first samples, which a server that is slow to start
    // takes at once and plays when it starts, rather than silence and the cue a second later.
    void StartDevice() {
        if (m_id == 0 || !m_paused)
            return;
        const BusySpell busy(*m_s);
        m_sdl->PauseAudioDevice(m_id, 0);
        m_paused = false;
    }

    void Close() {
        {
            std::lock_guard guard(m_s->lock);
            m_s->device.open = false;
            m_s->CutOff(m_s->clock.Now());
        }
        const BusySpell busy(*m_s);
        m_sdl->CloseAudioDevice(m_id);
        m_id = 0;
        m_paused = false;
        m_sdl->QuitSubSystem(SDL_INIT_AUDIO);
    }

    // The cue in the device's format, read from its file only the first time and converted
    // again only when the device format changed.
    CuePtr Load(const QString& path) {
        CuePtr known;
        DeviceFormat format;
        {
            std::lock_guard guard(m_s->lock);
            if (CuePtr ready = m_s->Ready(path))
                return ready;
            const auto found = m_s->cues.find(path);
            if (found != m_s->cues.end())
                known = found->second;
            format = m_s->device.format;
        }
        CuePtr read = known;
        if (read == nullptr)
            read = ReadCue(*m_sdl, path);
        if (read == nullptr)
            return nullptr;
        CuePtr cue = ConvertCue(*m_sdl, *read, format);
        if (cue == nullptr)
            return nullptr;
        std::lock_guard guard(m_s->lock);
        m_s->cues[path] = cue;
        return cue;
    }

    // The server went away or hung, or the device was unplugged: closing it may take long
    // or forever, and until another opens no cue waits for one.
    void CloseLost() {
        {
            std::lock_guard guard(m_s->lock);
            m_s->device.lastLost = true;
            m_s->clock.Wake(m_s->callerWake);
        }
        Close();
    }

    std::shared_ptr<Shared> m_s;
    const SdlApi* m_sdl = nullptr;
    SDL_AudioDeviceID m_id = 0;
    bool m_paused = false;
};
} // namespace

SdlSoundPlayer::SdlSoundPlayer() : SdlSoundPlayer(LoadSystemSdl, SoundClock::Steady()) {}

SdlSoundPlayer::SdlSoundPlayer(SdlLoader loadSdl, SoundClock& clock)
    : m_shared(std::make_shared<Shared>(std::move(loadSdl), clock)) {}

SdlSoundPlayer::~SdlSoundPlayer() {
    Shared& s = *m_shared;
    std::unique_lock guard(s.lock);
    s.requests.quit = true;
    s.requests.play.reset();
    s.CutOff(s.clock.Now());
    s.clock.Wake(s.workerWake);
    // A device stuck in a system call must not keep the game from ending: then the worker
    // is left to finish on its own, with its share of the state.
    const TimePoint giveUpAt = s.clock.Now() + ShutdownWait;
    while (s.worker.running && s.clock.Now() < giveUpAt)
        s.clock.WaitUntil(guard, s.callerWake, giveUpAt);
    const bool ended = !s.worker.running;
    guard.unlock();
    if (m_worker.joinable()) {
        if (ended)
            m_worker.join();
        else
            m_worker.detach();
    }
}

void SdlSoundPlayer::WakeWorker() {
    // Called with the lock held. A worker that has ended has left the lock for good, so
    // joining it takes no time.
    Shared& s = *m_shared;
    if (!s.worker.running) {
        if (m_worker.joinable())
            m_worker.join();
        s.worker.running = true;
        s.clock.ThreadStarting();
        m_worker = std::thread([shared = m_shared] { Worker(shared).Run(); });
    }
    s.clock.Wake(s.workerWake);
}

void SdlSoundPlayer::SetCloseDelay(int milliseconds) {
    std::lock_guard guard(m_shared->lock);
    m_shared->closeDelayMs = std::max(milliseconds, 0);
}

bool SdlSoundPlayer::IsDeviceOpen() const {
    std::lock_guard guard(m_shared->lock);
    return m_shared->device.open;
}

std::chrono::microseconds SdlSoundPlayer::CueSoundTaken() const {
    std::lock_guard guard(m_shared->lock);
    return std::chrono::round<std::chrono::microseconds>(m_shared->soundTaken);
}

bool SdlSoundPlayer::IsPlaying() const {
    std::lock_guard guard(m_shared->lock);
    const Shared::Call& call = m_shared->call;
    // A call handed to the worker waits to play until it starts or is refused.
    return call.Pending() || call.Sounding(m_shared->clock.Now());
}

void SdlSoundPlayer::Prepare(const std::vector<std::string>& fileNames) {
    QStringList paths;
    for (const std::string& bytes : fileNames) {
        const QString name = QString::fromStdString(bytes);
        if (IsBareName(name))
            paths.append(DataFile(bytes));
    }
    Shared& s = *m_shared;
    std::lock_guard guard(s.lock);
    const TimePoint now = s.clock.Now();
    if (s.RetryBlocked(now))
        return;
    s.requests.prepare = paths;
    // The device stays open for a quiet spell from now, not from an earlier sound.
    s.device.closeAt = std::max(s.device.closeAt, now + milliseconds(s.closeDelayMs));
    WakeWorker();
}

void SdlSoundPlayer::Play(const std::string& name, SoundMode mode) {
    Shared& s = *m_shared;
    const TimePoint calledAt = s.clock.Now();
    // A missing file is told at once, by one look at the folder, taken before the lock that
    // the audio callback needs.
    const QString fileName = QString::fromStdString(name);
    const bool bare = IsBareName(fileName);
    const QString path = bare ? DataFile(name) : QString();
    const bool isFile = bare && QFileInfo(path).isFile();

    std::unique_lock guard(s.lock);
    // One sound at a time: a new call stops the one playing, even one that cannot play.
    const quint64 id = s.NewCall();
    if (!isFile || s.RetryBlocked(calledAt))
        return;
    const CuePtr ready = s.Ready(path);
    if (ready != nullptr && s.DeviceAlive(calledAt)) {
        s.Start(ready, calledAt);
    } else {
        s.requests.play = Shared::Requests::Play{id, path, calledAt};
        s.call.phase = Phase::Waiting;
        WakeWorker();
    }
    if (mode != SoundMode::Sync)
        return;

    // Wait until the last sample has left the device: the callback tells when that will be.
    // The hold limit ends the wait, and so does a device that is lost or silent, or a worker
    // stuck in a system call: the worker replaces the device, or the cue waits for it, but
    // nobody waits for either, as the server may be gone or hung.
    const TimePoint holdUntil = calledAt + milliseconds(MaxSyncHoldMs);
    for (;;) {
        const TimePoint now = s.clock.Now();
        const Shared::Call& call = s.call;
        if (call.id != id)
            return;
        if (call.phase == Phase::Ended) {
            const TimePoint until = std::min(call.endsAt, holdUntil);
            if (now >= until)
                return;
            s.clock.WaitUntil(guard, s.callerWake, until);
            continue;
        }
        const bool lost = s.device.lastLost || (s.device.open && !s.DeviceAlive(now));
        if (call.phase == Phase::Refused || now >= holdUntil || s.WorkerStuck(now) || lost)
            return;
        // The callback and the worker wake the call when anything changes; it looks again
        // by itself only when the device would count as lost or the worker as stuck.
        TimePoint until = std::min(holdUntil, s.StuckAt());
        if (s.device.open)
            until = std::min(until, s.LostAt());
        s.clock.WaitUntil(guard, s.callerWake, until);
    }
}
