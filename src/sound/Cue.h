#pragma once

#include "sound/SdlLibrary.h"

#include <QString>

#include <chrono>
#include <memory>
#include <vector>

// The format a sound device plays, as SDL opened it.
struct DeviceFormat {
    int freq = 0;
    SDL_AudioFormat format = 0;
    Uint8 channels = 0;
    Uint8 silence = 0;
    bool operator==(const DeviceFormat&) const = default;
    int FrameBytes() const { return SDL_AUDIO_BITSIZE(format) / 8 * channels; }
    // How long this many bytes of samples play, their whole frames only; nothing in a format
    // without frames.
    std::chrono::nanoseconds Duration(size_t bytes) const;
};

// No cue plays longer: a file that claims a rate of a few hertz would otherwise convert to
// gigabytes of samples (38 kB at 1 Hz are 10 hours, 6.7 GB at the device's rate).
constexpr int MaxCueSeconds = 60;
// The highest sample rate a cue may have: that of the finest studio recordings.
constexpr int MaxCueRate = 384000;
// The biggest cue file that is read, and the most data a cue's chunks may claim: SDL reads a
// file whole into memory, as long as its header says. A minute at 48 kHz in stereo takes
// 11 MB; a gigabyte file, even one that is all holes, is no cue.
constexpr qint64 MaxCueFileBytes = qint64(16) << 20;

// A cue as read from its file, and converted for one device format.
struct Cue {
    SDL_AudioSpec source{};
    std::vector<Uint8> wav;
    DeviceFormat format;
    std::vector<Uint8> samples;

    std::chrono::microseconds Length() const;
};

// Reads a WAV file as it is; nullptr when it is no playable WAV, no regular file, or bigger
// than MaxCueFileBytes or claims to be.
std::shared_ptr<Cue> ReadCue(const SdlApi& sdl, const QString& path);

// The same cue converted to a device format, its first maxSeconds at most; nullptr when it
// converts to nothing.
std::shared_ptr<Cue> ConvertCue(const SdlApi& sdl, const Cue& read, const DeviceFormat& format,
                                int maxSeconds = MaxCueSeconds);
