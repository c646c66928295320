#include "sound/Cue.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace {
// A multiple of every frame size.
constexpr size_t StreamPieceBytes = 1024;

// Whether the file, or a chunk of the WAV form up to its sound data, is bigger than any cue
// may be. Only the chunk headers are read; anything that is no WAV is left to SDL to refuse.
bool TooBigForACue(const QString& path) {
    QFile file(path);
    if (file.size() > MaxCueFileBytes)
        return true;
    if (!file.open(QIODevice::ReadOnly) || file.read(12).mid(8) != "WAVE")
        return false;
    // A WAV file has a few chunks before its data; past these, SDL's own reading decides, of
    // a file that is small enough anyway.
    qint64 at = 12;
    for (int chunk = 0; chunk < 64 && at + 8 <= file.size(); ++chunk) {
        if (!file.seek(at))
            return false;
        const QByteArray header = file.read(8);
        if (header.size() < 8)
            return false;
        const qint64 length = qFromLittleEndian<quint32>(header.constData() + 4);
        if (length > MaxCueFileBytes)
            return true;
        if (header.startsWith("data"))
            return false;
        at += 8 + length + (length & 1);
    }
    return false;
}
} // namespace

std::chrono::nanoseconds DeviceFormat::Duration(size_t bytes) const {
    const int frameBytes = FrameBytes();
    if (frameBytes <= 0 || freq <= 0)
        return {};
    return std::chrono::nanoseconds(qint64(bytes / size_t(frameBytes)) * 1000000000 / freq);
}

std::chrono::microseconds Cue::Length() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(format.Duration(samples.size()));
}

std::shared_ptr<Cue> ReadCue(const SdlApi& sdl, const QString& path) {
    if (!QFileInfo(path).isFile() || TooBigForACue(path))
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
