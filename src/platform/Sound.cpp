#include "Sound.h"

#include <QFileInfo>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <SDL.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {
// How long the device stays open after the last sound: a burst of cues reuses it, and an
// idle game keeps no audio thread awake.
constexpr int CloseDelayMs = 3000;

struct Cue {
    std::vector<Uint8> samples; // already in the device's format
    int durationMs = 0;
};
} // namespace

struct SdlSoundPlayer::Device {
    bool subsystemReady = false;
    SDL_AudioDeviceID id = 0;
    SDL_AudioSpec spec{};
    QHash<QString, Cue> cues;
    unsigned generation = 0;
    QObject guard; // cancels a pending close when the player goes

    bool Open() {
        if (id != 0)
            return true;
        if (!subsystemReady)
            subsystemReady = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!subsystemReady)
            return false;
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 512;
        id =
            SDL_OpenAudioDevice(nullptr, 0, &want, &spec,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        if (id == 0)
            return false;
        // Cues converted for another device format are of no use now.
        cues.clear();
        return true;
    }

    void Close() {
        if (id != 0)
            SDL_CloseAudioDevice(id);
        id = 0;
    }

    // The cue converted to the device's format; nullptr when the file cannot be played.
    const Cue* Load(const QString& fileName) {
        auto found = cues.constFind(fileName);
        if (found != cues.constEnd())
            return &found.value();
        // Only a bare name in the working directory is a cue.
        if (fileName.isEmpty() || fileName.contains('/') || fileName.contains('\\'))
            return nullptr;
        if (!QFileInfo(fileName).isFile())
            return nullptr;
        SDL_AudioSpec source{};
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        const QByteArray path = QFile::encodeName(fileName);
        if (SDL_LoadWAV(path.constData(), &source, &buffer, &length) == nullptr)
            return nullptr;
        Cue cue;
        SDL_AudioStream* stream = SDL_NewAudioStream(source.format, source.channels, source.freq,
                                                     spec.format, spec.channels, spec.freq);
        if (stream != nullptr && SDL_AudioStreamPut(stream, buffer, int(length)) == 0 &&
            SDL_AudioStreamFlush(stream) == 0) {
            cue.samples.resize(size_t(SDL_AudioStreamAvailable(stream)));
            const int got = SDL_AudioStreamGet(stream, cue.samples.data(), int(cue.samples.size()));
            cue.samples.resize(got > 0 ? size_t(got) : 0);
        }
        if (stream != nullptr)
            SDL_FreeAudioStream(stream);
        SDL_FreeWAV(buffer);
        const int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
        if (cue.samples.empty() || frameBytes <= 0 || spec.freq <= 0)
            return nullptr;
        cue.durationMs = int(qint64(cue.samples.size() / size_t(frameBytes)) * 1000 / spec.freq);
        return &cues.insert(fileName, std::move(cue)).value();
    }
};

SdlSoundPlayer::SdlSoundPlayer() : m_device(new Device) {}

SdlSoundPlayer::~SdlSoundPlayer() {
    m_device->Close();
    if (m_device->subsystemReady)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    delete m_device;
}

void SdlSoundPlayer::Play(const QString& fileName, SoundMode mode) {
    Device& device = *m_device;
    if (!device.Open())
        return;
    const Cue* cue = device.Load(fileName);
    // One sound at a time: a new call stops the one playing, even one that cannot play.
    SDL_ClearQueuedAudio(device.id);
    if (cue == nullptr)
        return;
    const auto started = std::chrono::steady_clock::now();
    if (SDL_QueueAudio(device.id, cue->samples.data(), Uint32(cue->samples.size())) != 0)
        return;
    SDL_PauseAudioDevice(device.id, 0);

    const unsigned generation = ++device.generation;
    QTimer::singleShot(cue->durationMs + CloseDelayMs, &device.guard, [&device, generation] {
        if (device.generation == generation)
            device.Close();
    });

    if (mode == SoundMode::Sync) {
        // Wait for the queue to drain, but never longer than the sound lasts.
        const auto deadline = started + std::chrono::milliseconds(cue->durationMs);
        while (SDL_GetQueuedAudioSize(device.id) > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
