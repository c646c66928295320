// libFuzzer entry for the sound cues: any bytes in a WAV file go through the player's own
// reading and its conversion to each device format a device may open with, and nothing
// fails. No device is opened, so a run takes microseconds, not the cue's playing time.
#include "sound/Cue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
// The device is asked for 44.1 kHz stereo, and may open with another rate or channel count.
constexpr DeviceFormat Formats[] = {
    {.freq = 44100, .format = AUDIO_S16SYS, .channels = 2, .silence = 0},
    {.freq = 48000, .format = AUDIO_S16SYS, .channels = 2, .silence = 0},
    {.freq = 22050, .format = AUDIO_S16SYS, .channels = 1, .silence = 0},
};

struct Rig {
    Rig() {
        if (sdl == nullptr || !dir.isValid() || !QDir::setCurrent(dir.path()))
            std::abort();
    }
    const SdlApi* sdl = LoadSdl();
    QTemporaryDir dir;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Rig rig;
    const QString name = QStringLiteral("cue.wav");
    {
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    if (const auto read = ReadCue(*rig.sdl, name)) {
        // A second of sound at most, where the game allows a minute: a file that claims a
        // rate of a few hertz takes the same path, in a sixtieth of the time.
        for (const DeviceFormat& format : Formats)
            ConvertCue(*rig.sdl, *read, format, 1);
    }
    return 0;
}
