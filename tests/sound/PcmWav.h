#pragma once

#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <functional>

// A 16-bit PCM WAV file written by hand, the value of every channel of frame i given by
// `sample(i)`.
inline QByteArray PcmWav(int milliseconds, int rate, int channels,
                         const std::function<std::int16_t(std::uint32_t)>& sample) {
    const auto put = [](QByteArray& out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(char((value >> (8 * i)) & 0xff));
    };
    const auto frames = std::uint32_t(qint64(rate) * milliseconds / 1000);
    const auto frameBytes = std::uint32_t(2 * channels);
    const std::uint32_t dataBytes = frames * frameBytes;
    QByteArray out("RIFF");
    put(out, 36 + dataBytes, 4);
    out.append("WAVEfmt ");
    put(out, 16, 4);                               // format chunk size
    put(out, 1, 2);                                // PCM
    put(out, std::uint32_t(channels), 2);          // channels
    put(out, std::uint32_t(rate), 4);              // frames per second
    put(out, std::uint32_t(rate) * frameBytes, 4); // bytes per second
    put(out, frameBytes, 2);                       // bytes per frame
    put(out, 16, 2);                               // bits per sample
    out.append("data");
    put(out, dataBytes, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto value = std::uint16_t(sample(i));
        for (int c = 0; c < channels; ++c)
            put(out, value, 2);
    }
    return out;
}

// A mono file of a quiet tone at 22.05 kHz, or at the rate given.
inline QByteArray ToneWav(int milliseconds, int rate = 22050) {
    return PcmWav(milliseconds, rate, 1,
                  [](std::uint32_t i) { return std::int16_t(3000 * std::sin(i * 0.05)); });
}
