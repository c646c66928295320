// libFuzzer entry for the sound cues: any bytes in a WAV file go through the real player's
// loading and conversion to the device format (SDL's silent driver), and nothing fails.
#include "platform/Sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
struct Rig {
    Rig() {
        qputenv("SDL_AUDIODRIVER", "dummy");
        if (!dir.isValid() || !QDir::setCurrent(dir.path()))
            std::abort();
    }
    int argc = 1;
    char name[8] = "fuzzer";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir dir;
    SdlSoundPlayer player;
    int count = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Rig rig;
    // A new name each time: the player keeps the cues it has loaded.
    const QString name = QStringLiteral("cue%1.wav").arg(rig.count++);
    {
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    // Synchronous: the file is read on the player's worker, and must still be there then.
    rig.player.Play(name, SoundMode::Sync);
    QFile::remove(name);
    return 0;
}
