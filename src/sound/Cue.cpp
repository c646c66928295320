#include "sound/Cue.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
// A multiple of every frame size.
constexpr size_t StreamPieceBytes = 1024;
} // namespace

std::chrono::microseconds Cue::Length() const {
    const int frameBytes = format.FrameBytes();
    if (frameBytes <= 0 || format.freq <= 0)
        return {};
    return std::chrono::microseconds(qint64(samples.size() / size_t(frameBytes)) * 1000000 /
                                     format.freq);
}

std::shared_ptr<Cue> ReadCue(const SdlApi& sdl, const QString& path) {
    if (!QFileInfo(path).isFile())
        return nullptr;
    auto cue = std::make_shared<Cue>();
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    const QByteArray name = QFile::encodeName(path);
    if (sdl.LoadWAV_RW(sdl.RWFromFile(name.constData(), "rb"), 1, &cue->source, &buffer, &length) ==
        nullptr)
        return nullptr;
    // No sound is recorded faster than MaxCueRate; a header claiming more is corrupt, and
    // SDL's converter would ask for memory in proportion to the rate (a gigabyte near 100 MHz).
    const bool playable = cue->source.freq <= MaxCueRate;
    if (playable)
        cue->wav.assign(buffer, buffer + length);
    sdl.FreeWAV(buffer);
    return playable ? cue : nullptr;
}

std::shared_ptr<Cue> ConvertCue(const SdlApi& sdl, const Cue& read, const DeviceFormat& format,
                                int maxSeconds) {
    auto cue = std::make_shared<Cue>();
    cue->source = read.source;
    cue->wav = read.wav;
    cue->format = format;
    SDL_AudioStream* stream =
        sdl.NewAudioStream(read.source.format, read.source.channels, read.source.freq,
                           format.format, format.channels, format.freq);
    if (stream == nullptr)
        return nullptr;
    size_t usable = read.wav.size();
    const auto sourceFrameBytes =
        size_t(SDL_AUDIO_BITSIZE(read.source.format) / 8 * read.source.channels);
    if (read.source.freq > 0)
        usable = std::min(usable, size_t(read.source.freq) * sourceFrameBytes *
                                      size_t(std::max(maxSeconds, 0)));
    // In small pieces: SDL 2.26's resampler loses part of a large piece put in at once
    // (a quarter second at 22.05 kHz came out 23 ms short).
    bool put = true;
    for (size_t at = 0; put && at < usable; at += StreamPieceBytes) {
        const size_t piece = std::min(StreamPieceBytes, usable - at);
        put = sdl.AudioStreamPut(stream, read.wav.data() + at, int(piece)) == 0;
    }
    if (put && sdl.AudioStreamFlush(stream) == 0) {
        cue->samples.resize(size_t(std::max(sdl.AudioStreamAvailable(stream), 0)));
        const int got = sdl.AudioStreamGet(stream, cue->samples.data(), int(cue->samples.size()));
        cue->samples.resize(got > 0 ? size_t(got) : 0);
    }
    sdl.FreeAudioStream(stream);
    // Whole frames only: the callback counts in frames.
    const auto frameBytes = size_t(std::max(format.FrameBytes(), 1));
    cue->samples.resize(cue->samples.size() / frameBytes * frameBytes);
    return cue->samples.empty() ? nullptr : cue;
}
