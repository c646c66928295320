#include "sound/Sound.h"

#include "core/GameFiles.h"
#include "sound/Cue.h"
#include "sound/SdlLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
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
// A device whose callback has not run for this long has stopped (server gone, device
// unplugged, or stuck); it runs every buffer, 11.6 ms, while it works.
constexpr milliseconds SilentDevice(200);
// While the worker is inside an SDL call for this long, the device is taken as stuck and
// a synchronous cue does not wait for it.
constexpr milliseconds StuckWorker(500);
// How long the player's end waits for the worker to close the device.
constexpr milliseconds ShutdownWait(1000);
// 512 frames, 11.6 ms at 44.1 kHz: a cue starts within about two buffers of its call.
constexpr Uint16 BufferFrames = 512;

using CuePtr = std::shared_ptr<const Cue>;

// The game folder's cue, or the installed game's own copy when the folder has none.
QString DataFile(const std::string& name) {
    return QFile::decodeName(GameFiles::DataFilePath(name).c_str());
}

// Cues are bare names in the working directory, never paths.
bool IsBareName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}
} // namespace

// Everything the caller's thread, the worker and SDL's audio callback share, under one
// lock. Nobody holds the lock across an SDL call that can wait (only the callback looks at
// its device's status under it): closing a device waits for its audio thread, which takes
// this lock in the callback.
struct SdlSoundPlayer::Shared {
    std::mutex lock;
    std::condition_variable workerWake;
    std::condition_variable callerWake;

    // From the caller to the worker.
    struct Request {
        quint64 id = 0;
        QString path;
        Clock::time_point calledAt;
    };
    std::optional<Request> request;
    QStringList toPrepare;
    bool prepareWanted = false;
    bool quit = false;
    int closeDelayMs = DefaultCloseDelayMs;

    // The worker and its device.
    bool workerRunning = false;
    std::optional<Clock::time_point> busySince;
    // The last device was lost, and no new one has opened since.
    bool lastDeviceLost = false;
    bool deviceOpen = false;
    // For the callback's look at its own device.
    const SdlApi* sdl = nullptr;
    SDL_AudioDeviceID deviceId = 0;
    bool deviceLost = false;
    DeviceFormat format;
    Clock::duration outputDelay{};
    Clock::time_point closeAt;
    std::optional<Clock::time_point> failedAt;
    std::map<QString, CuePtr> cues;

    // What the device plays. Each call of Play takes a new id; the latest is the only one
    // that may sound.
    quint64 latestId = 0;
    // The latest call handed to the worker: its cue waits to play while the worker loads it.
    quint64 requestedId = 0;
    CuePtr playing;
    size_t position = 0;
    quint64 playingId = 0;
    quint64 rejectedId = 0;
    quint64 endedId = 0;
    Clock::time_point endsAt;
    Clock::time_point lastCallback;

    // The cue for path in the current device format, if it is loaded.
    CuePtr Ready(const QString& path) const {
        const auto found = cues.find(path);
        if (found == cues.end() || !(found->second->format == format))
            return nullptr;
        return found->second;
    }

    bool DeviceAlive(Clock::time_point now) const {
        return deviceOpen && !deviceLost && now - lastCallback < SilentDevice;
    }

    bool RetryBlocked(Clock::time_point now) const {
        return failedAt.has_value() && now - *failedAt < RetryDelay;
    }

    // Starts a cue on the device; the callback takes it up at its next buffer.
    void Start(const CuePtr& cue, quint64 id, Clock::time_point now) {
        playing = cue;
        position = 0;
        playingId = id;
        const auto quietAt = now + cue->Length() + milliseconds(closeDelayMs);
        closeAt = std::max(closeAt, quietAt);
    }

    void Reject(quint64 id) {
        rejectedId = id;
        callerWake.notify_all();
    }

    // SDL's audio callback: copies the cue playing into the device's buffer, and notes when
    // its last sample will have left the device.
    void Fill(Uint8* stream, int length) {
        const auto now = Clock::now();
        std::lock_guard guard(lock);
        lastCallback = now;
        // SDL goes on calling back a device it has lost (server gone, device unplugged), in
        // real time, so that its users do not hang; only the device's status tells.
        const bool lost = sdl->GetAudioDeviceStatus(deviceId) != SDL_AUDIO_PLAYING;
        if (lost && !deviceLost) {
            callerWake.notify_all();
            workerWake.notify_one();
        }
        deviceLost = lost;
        size_t written = 0;
        if (playing != nullptr && !deviceLost) {
            written = std::min(size_t(length), playing->samples.size() - position);
            std::memcpy(stream, playing->samples.data() + position, written);
            position += written;
            if (position == playing->samples.size()) {
                // The buffer plays after the one the device holds now, so its samples leave
                // about one buffer from now, and the cue's last one `written` bytes later.
                const int frameBytes = format.FrameBytes();
                const auto frames = qint64(written) / std::max(frameBytes, 1);
                endsAt = now + outputDelay +
                         std::chrono::microseconds(frames * 1000000 / std::max(format.freq, 1));
                endedId = playingId;
                playing.reset();
                callerWake.notify_all();
            }
        }
        std::memset(stream + written, format.silence, size_t(length) - written);
    }
};

namespace {
void SDLCALL FillCallback(void* userdata, Uint8* stream, int length) {
    static_cast<SdlSoundPlayer::Shared*>(userdata)->Fill(stream, length);
}

// The worker's side: the one thread that calls SDL, apart from SDL's own audio thread.
class Worker {
public:
    explicit Worker(std::shared_ptr<SdlSoundPlayer::Shared> shared) : m_s(std::move(shared)) {}

    void Run() {
        std::unique_lock guard(m_s->lock);
        for (;;) {
            if (m_s->quit)
                break;
            if (m_s->request.has_value()) {
                const auto request = *m_s->request;
                m_s->request.reset();
                guard.unlock();
                Handle(request);
                guard.lock();
                continue;
            }
            if (m_s->prepareWanted) {
                const QStringList paths = m_s->toPrepare;
                m_s->prepareWanted = false;
                guard.unlock();
                PrepareDevice(paths);
                guard.lock();
                continue;
            }
            if (m_id == 0)
                break; // nothing to do and no device: the thread ends
            const auto now = Clock::now();
            if (!m_s->DeviceAlive(now)) {
                // It goes now, and the next cue opens another.
                guard.unlock();
                CloseLost();
                guard.lock();
                continue;
            }
            const bool sounding = m_s->playing != nullptr || now < m_s->endsAt;
            if (!sounding && now >= m_s->closeAt) {
                guard.unlock();
                Close();
                guard.lock();
                continue;
            }
            m_s->workerWake.wait_until(guard, sounding ? now + SilentDevice : m_s->closeAt);
        }
        if (m_id != 0) {
            guard.unlock();
            Close();
            guard.lock();
        }
        // SDL keeps an error message per thread, and frees it only for threads of its own.
        if (m_sdl != nullptr)
            m_sdl->TLSCleanup();
        m_s->workerRunning = false;
        m_s->callerWake.notify_all();
    }

private:
    void Handle(const SdlSoundPlayer::Shared::Request& request) {
        if (Clock::now() - request.calledAt > StaleRequest || !EnsureDevice()) {
            std::lock_guard guard(m_s->lock);
            m_s->Reject(request.id);
            return;
        }
        const CuePtr cue = Load(request.path);
        std::lock_guard guard(m_s->lock);
        if (request.id != m_s->latestId)
            return; // a newer call came meanwhile
        if (cue == nullptr) {
            m_s->Reject(request.id);
            return;
        }
        m_s->Start(cue, request.id, Clock::now());
    }

    void PrepareDevice(const QStringList& paths) {
        if (!EnsureDevice())
            return;
        for (const QString& path : paths)
            Load(path);
    }

    // The device open and playing, reopened when it has stopped.
    bool EnsureDevice() {
        const auto now = Clock::now();
        bool alive = false;
        {
            std::lock_guard guard(m_s->lock);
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
            m_s->failedAt.reset();
        else
            m_s->failedAt = Clock::now();
        return opened;
    }

    bool Open() {
        if (m_sdl == nullptr)
            m_sdl = LoadSdl();
        if (m_sdl == nullptr)
            return false;
        Busy(true);
        QuietenAlsa();
        // SDL would otherwise take over Ctrl+C and the termination signal from the game.
        m_sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        m_sdl->SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Pelmora");
        bool opened = false;
        if (m_sdl->InitSubSystem(SDL_INIT_AUDIO) == 0) {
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
            if (m_id != 0 && format.freq > 0 && format.FrameBytes() > 0) {
                std::lock_guard guard(m_s->lock);
                m_s->format = format;
                m_s->outputDelay =
                    std::chrono::microseconds(qint64(have.samples) * 1000000 / have.freq);
                m_s->deviceOpen = true;
                m_s->sdl = m_sdl;
                m_s->deviceId = m_id;
                m_s->deviceLost = false;
                m_s->lastDeviceLost = false;
                m_s->lastCallback = Clock::now();
                m_s->closeAt = Clock::now() + milliseconds(m_s->closeDelayMs);
                opened = true;
            } else if (m_id != 0) {
                m_sdl->CloseAudioDevice(m_id);
                m_id = 0;
            }
            if (opened)
                m_sdl->PauseAudioDevice(m_id, 0);
            else
                m_sdl->QuitSubSystem(SDL_INIT_AUDIO); // some back ends keep a hot-plug thread
        }
        Busy(false);
        return opened;
    }

    void Close() {
        {
            std::lock_guard guard(m_s->lock);
            m_s->deviceOpen = false;
            m_s->playing.reset();
        }
        Busy(true);
        m_sdl->CloseAudioDevice(m_id);
        m_id = 0;
        m_sdl->QuitSubSystem(SDL_INIT_AUDIO);
        Busy(false);
    }

    // The cue in the device's format, read from its file only the first time and converted
    // again only when the device format changed.
    CuePtr Load(const QString& path) {
        std::shared_ptr<const Cue> known;
        DeviceFormat format;
        {
            std::lock_guard guard(m_s->lock);
            if (CuePtr ready = m_s->Ready(path))
                return ready;
            const auto found = m_s->cues.find(path);
            if (found != m_s->cues.end())
                known = found->second;
            format = m_s->format;
        }
        std::shared_ptr<const Cue> read = known;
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
            m_s->lastDeviceLost = true;
            m_s->callerWake.notify_all();
        }
        Close();
    }

    void Busy(bool busy) {
        std::lock_guard guard(m_s->lock);
        if (busy)
            m_s->busySince = Clock::now();
        else
            m_s->busySince.reset();
    }

    std::shared_ptr<SdlSoundPlayer::Shared> m_s;
    const SdlApi* m_sdl = nullptr;
    SDL_AudioDeviceID m_id = 0;
};
} // namespace

SdlSoundPlayer::SdlSoundPlayer() : m_shared(std::make_shared<Shared>()) {}

SdlSoundPlayer::~SdlSoundPlayer() {
    Shared& s = *m_shared;
    std::unique_lock guard(s.lock);
    s.quit = true;
    s.request.reset();
    s.playing.reset();
    s.workerWake.notify_all();
    // A device stuck in a system call must not keep the game from ending: then the worker
    // is left to finish on its own, with its share of the state.
    const bool ended = s.callerWake.wait_for(guard, ShutdownWait, [&] { return !s.workerRunning; });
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
    if (!m_shared->workerRunning) {
        if (m_worker.joinable())
            m_worker.join();
        m_shared->workerRunning = true;
        m_worker = std::thread([shared = m_shared] { Worker(shared).Run(); });
    }
    m_shared->workerWake.notify_one();
}

void SdlSoundPlayer::SetCloseDelay(int milliseconds) {
    std::lock_guard guard(m_shared->lock);
    m_shared->closeDelayMs = std::max(milliseconds, 0);
}

bool SdlSoundPlayer::IsDeviceOpen() const {
    std::lock_guard guard(m_shared->lock);
    return m_shared->deviceOpen;
}

bool SdlSoundPlayer::IsPlaying() const {
    std::lock_guard guard(m_shared->lock);
    const Shared& s = *m_shared;
    // A call the worker has taken up but not yet started or refused still waits to play.
    const bool handed =
        s.requestedId == s.latestId && s.rejectedId != s.latestId && s.playingId != s.latestId;
    return handed || s.playing != nullptr || (s.endedId == s.latestId && Clock::now() < s.endsAt);
}

void SdlSoundPlayer::Prepare(const std::vector<std::string>& fileNames) {
    QStringList paths;
    for (const std::string& bytes : fileNames) {
        const QString name = QString::fromStdString(bytes);
        if (IsBareName(name))
            paths.append(QDir::current().absoluteFilePath(DataFile(bytes)));
    }
    std::lock_guard guard(m_shared->lock);
    Shared& s = *m_shared;
    if (s.RetryBlocked(Clock::now()))
        return;
    s.toPrepare = paths;
    s.prepareWanted = true;
    // The device stays open for a quiet spell from now, not from an earlier sound.
    s.closeAt = std::max(s.closeAt, Clock::now() + milliseconds(s.closeDelayMs));
    WakeWorker();
}

void SdlSoundPlayer::Play(const std::string& name, SoundMode mode) {
    const auto calledAt = Clock::now();
    const QString fileName = QString::fromStdString(name);
    Shared& s = *m_shared;
    std::unique_lock guard(s.lock);
    // One sound at a time: a new call stops the one playing, even one that cannot play.
    const quint64 id = ++s.latestId;
    s.request.reset();
    s.playing.reset();
    s.endsAt = {};
    if (!IsBareName(fileName) || s.RetryBlocked(calledAt))
        return;
    // A missing file is told at once, by one look at the folder.
    const QString path = QDir::current().absoluteFilePath(DataFile(name));
    if (!QFileInfo(path).isFile())
        return;
    const CuePtr ready = s.Ready(path);
    if (ready != nullptr && s.DeviceAlive(calledAt)) {
        s.Start(ready, id, calledAt);
    } else {
        // A device that went silent is replaced, and a worker stuck in a system call gets
        // the cue, but nobody waits for either: the server may be gone or hung.
        const bool lost = (s.deviceOpen && !s.DeviceAlive(calledAt)) || s.lastDeviceLost;
        if (lost || (s.busySince.has_value() && calledAt - *s.busySince > StuckWorker))
            mode = SoundMode::Async;
        s.request = Shared::Request{id, path, calledAt};
        s.requestedId = id;
        WakeWorker();
    }
    if (mode != SoundMode::Sync)
        return;

    // Wait until the last sample has left the device: the callback tells when that will be.
    // A device that stops calling back meanwhile ends the wait, so does the hold limit.
    const auto holdUntil = calledAt + milliseconds(MaxSyncHoldMs);
    for (;;) {
        const auto now = Clock::now();
        if (s.endedId == id) {
            const auto until = std::min(s.endsAt, holdUntil);
            guard.unlock();
            std::this_thread::sleep_until(until);
            return;
        }
        const bool started = s.playingId == id && s.playing != nullptr;
        const bool stuck = s.busySince.has_value() && now - *s.busySince > StuckWorker;
        const bool lost = s.lastDeviceLost || (started && !s.DeviceAlive(now));
        if (s.rejectedId == id || now >= holdUntil || stuck || lost)
            return;
        s.callerWake.wait_until(guard, std::min(holdUntil, now + SilentDevice / 4));
    }
}
