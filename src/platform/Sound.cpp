#include "platform/Sound.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QTimer>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {
// How long the device stays open after the last sound: a burst of cues reuses it, and an
// idle game keeps no audio thread awake.
constexpr int DefaultCloseDelayMs = 3000;
// After a failed open the device is left alone for a while: every try costs time, and some
// audio back ends complain on the terminal each time.
constexpr int RetryDelayMs = 10000;

struct Cue {
    std::vector<Uint8> samples; // already in the device's format
    int durationMs = 0;
};

// SDL is loaded at the first sound. Linked in, it and the thirty-odd libraries it brings
// would cost every start of the game several milliseconds before its window shows.
#define PELMORA_SDL_FUNCTIONS(X)                                                                   \
    X(SetHint)                                                                                     \
    X(InitSubSystem)                                                                               \
    X(QuitSubSystem)                                                                               \
    X(OpenAudioDevice)                                                                             \
    X(CloseAudioDevice)                                                                            \
    X(PauseAudioDevice)                                                                            \
    X(QueueAudio)                                                                                  \
    X(ClearQueuedAudio)                                                                            \
    X(GetQueuedAudioSize)                                                                          \
    X(RWFromFile)                                                                                  \
    X(LoadWAV_RW)                                                                                  \
    X(FreeWAV)                                                                                     \
    X(NewAudioStream)                                                                              \
    X(AudioStreamPut)                                                                              \
    X(AudioStreamFlush)                                                                            \
    X(AudioStreamAvailable)                                                                        \
    X(AudioStreamGet)                                                                              \
    X(FreeAudioStream)

struct SdlApi {
#define PELMORA_SDL_POINTER(name) decltype(&SDL_##name) name = nullptr;
    PELMORA_SDL_FUNCTIONS(PELMORA_SDL_POINTER)
#undef PELMORA_SDL_POINTER
    bool loaded = false;
};

// The library's functions, or nullptr when there is no SDL to be had: then nothing sounds.
const SdlApi* Sdl() {
    static const SdlApi api = [] {
        SdlApi a;
        QLibrary library;
        library.setFileNameAndVersion(QStringLiteral("SDL2-2.0"), 0);
        if (!library.load()) {
            library.setFileName(QStringLiteral("SDL2"));
            if (!library.load())
                return a;
        }
        bool all = true;
#define PELMORA_SDL_RESOLVE(name)                                                                  \
    a.name = reinterpret_cast<decltype(a.name)>(library.resolve("SDL_" #name));                    \
    all = all && a.name != nullptr;
        PELMORA_SDL_FUNCTIONS(PELMORA_SDL_RESOLVE)
#undef PELMORA_SDL_RESOLVE
        // The library stays loaded for the rest of the run, as it would have if linked.
        a.loaded = all;
        return a;
    }();
    return api.loaded ? &api : nullptr;
}

// Cues are bare names in the working directory, never paths.
bool IsBareName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}
} // namespace

struct SdlSoundPlayer::Device {
    const SdlApi* sdl = nullptr; // set by the first open that found the library
    bool subsystemUp = false;
    SDL_AudioDeviceID id = 0;
    SDL_AudioSpec spec{};
    QHash<QString, Cue> cues;
    QTimer closeTimer;
    int closeDelayMs = DefaultCloseDelayMs;
    QElapsedTimer sinceFailure;

    Device() {
        closeTimer.setSingleShot(true);
        QObject::connect(&closeTimer, &QTimer::timeout, &closeTimer, [this] { Close(); });
    }

    bool Open() {
        if (id != 0)
            return true;
        if (sinceFailure.isValid() && sinceFailure.elapsed() < RetryDelayMs)
            return false;
        if (sdl == nullptr)
            sdl = Sdl();
        if (sdl == nullptr) {
            sinceFailure.start();
            return false;
        }
        // SDL would otherwise take over Ctrl+C and the termination signal from the game.
        sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) {
            sinceFailure.start();
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 512;
        id = sdl->OpenAudioDevice(nullptr, 0, &want, &spec,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE |
                                      SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        if (id == 0 || spec.freq <= 0 || spec.channels == 0) {
            if (id != 0)
                sdl->CloseAudioDevice(id);
            id = 0;
            // Some back ends keep a hot-plug thread while the subsystem is up.
            sdl->QuitSubSystem(SDL_INIT_AUDIO);
            sinceFailure.start();
            return false;
        }
        subsystemUp = true;
        sinceFailure.invalidate();
        // Cues converted for another device format are of no use now.
        cues.clear();
        return true;
    }

    void Close() {
        closeTimer.stop();
        if (id != 0)
            sdl->CloseAudioDevice(id);
        id = 0;
        if (subsystemUp)
            sdl->QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp = false;
    }

    void CloseAfter(int soundMs) { closeTimer.start(std::max(soundMs, 0) + closeDelayMs); }

    int BufferMs() const { return int(spec.samples) * 1000 / spec.freq; }

    // The cue converted to the device's format; nullptr when the file cannot be played.
    const Cue* Load(const QString& fileName) {
        auto found = cues.constFind(fileName);
        if (found != cues.constEnd())
            return &found.value();
        SDL_AudioSpec source{};
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        const QByteArray path = QFile::encodeName(fileName);
        if (sdl->LoadWAV_RW(sdl->RWFromFile(path.constData(), "rb"), 1, &source, &buffer,
                            &length) == nullptr)
            return nullptr;
        Cue cue;
        SDL_AudioStream* stream = sdl->NewAudioStream(source.format, source.channels, source.freq,
                                                      spec.format, spec.channels, spec.freq);
        if (stream != nullptr && sdl->AudioStreamPut(stream, buffer, int(length)) == 0 &&
            sdl->AudioStreamFlush(stream) == 0) {
            cue.samples.resize(size_t(std::max(sdl->AudioStreamAvailable(stream), 0)));
            const int got =
                sdl->AudioStreamGet(stream, cue.samples.data(), int(cue.samples.size()));
            cue.samples.resize(got > 0 ? size_t(got) : 0);
        }
        if (stream != nullptr)
            sdl->FreeAudioStream(stream);
        sdl->FreeWAV(buffer);
        const int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
        if (cue.samples.empty() || frameBytes <= 0)
            return nullptr;
        cue.durationMs = int(qint64(cue.samples.size() / size_t(frameBytes)) * 1000 / spec.freq);
        return &cues.insert(fileName, std::move(cue)).value();
    }
};

SdlSoundPlayer::SdlSoundPlayer() : m_device(new Device) {}

SdlSoundPlayer::~SdlSoundPlayer() {
    m_device->Close();
    delete m_device;
}

void SdlSoundPlayer::SetCloseDelay(int milliseconds) {
    m_device->closeDelayMs = std::max(milliseconds, 0);
}

bool SdlSoundPlayer::IsDeviceOpen() const {
    return m_device->id != 0;
}

bool SdlSoundPlayer::IsPlaying() const {
    return m_device->id != 0 && m_device->sdl->GetQueuedAudioSize(m_device->id) > 0;
}

void SdlSoundPlayer::Play(const QString& fileName, SoundMode mode) {
    using Clock = std::chrono::steady_clock;
    Device& device = *m_device;
    // One sound at a time: a new call stops the one playing, even one that cannot play.
    if (!IsBareName(fileName) || !QFileInfo(fileName).isFile()) {
        if (device.id != 0)
            device.sdl->ClearQueuedAudio(device.id);
        return;
    }
    if (!device.Open())
        return;
    device.sdl->ClearQueuedAudio(device.id);
    const Cue* cue = device.Load(fileName);
    if (cue == nullptr) {
        device.CloseAfter(0);
        return;
    }
    const auto started = Clock::now();
    if (device.sdl->QueueAudio(device.id, cue->samples.data(), Uint32(cue->samples.size())) != 0) {
        device.CloseAfter(0);
        return;
    }
    device.sdl->PauseAudioDevice(device.id, 0);
    device.CloseAfter(cue->durationMs);
    if (mode != SoundMode::Sync)
        return;

    // Wait for the queue to drain and the device's last buffer to play, but never longer
    // than the sound lasts: a stuck device must not hang the game.
    const auto deadline = started + std::chrono::milliseconds(cue->durationMs);
    while (Clock::now() < deadline) {
        if (device.sdl->GetQueuedAudioSize(device.id) == 0) {
            const auto tail = Clock::now() + std::chrono::milliseconds(device.BufferMs());
            std::this_thread::sleep_until(std::min(tail, deadline));
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
