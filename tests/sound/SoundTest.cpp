#include "sound/Sound.h"
#include "sound/Cue.h"
#include "support/WorkingDirectory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include <unistd.h>

namespace {
void AppendLe(QByteArray& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// A mono 16-bit PCM WAV file of a quiet tone, written by hand.
QByteArray Wav(int milliseconds, int rate = 22050) {
    const std::uint32_t frames = std::uint32_t(qint64(rate) * milliseconds / 1000);
    const std::uint32_t dataBytes = frames * 2;
    QByteArray out("RIFF");
    AppendLe(out, 36 + dataBytes, 4);
    out.append("WAVEfmt ");
    AppendLe(out, 16, 4);       // format chunk size
    AppendLe(out, 1, 2);        // PCM
    AppendLe(out, 1, 2);        // channels
    AppendLe(out, rate, 4);     // frames per second
    AppendLe(out, rate * 2, 4); // bytes per second
    AppendLe(out, 2, 2);        // bytes per frame
    AppendLe(out, 16, 2);       // bits per sample
    out.append("data");
    AppendLe(out, dataBytes, 4);
    for (std::uint32_t i = 0; i < frames; ++i)
        AppendLe(out, std::uint16_t(std::int16_t(3000 * std::sin(i * 0.05))), 2);
    return out;
}

void RunEventsFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs events until the condition holds, for at most the given time; whether it held.
template <typename Condition> bool RunEventsUntil(Condition condition, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        RunEventsFor(2);
    }
    return true;
}

int ThreadCount() {
    return int(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Every test plays in a fresh working directory on SDL's dummy driver, which drains its
// queue in real time (SDL 2.26), so a sound takes as long as it lasts.
class SoundSdlPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("SDL_AUDIODRIVER", "dummy");
        ASSERT_TRUE(m_dir.Entered());
        Write("cue.wav", Wav(300));
    }

    static void Write(const QString& name, const QByteArray& bytes) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // How long a call took, in milliseconds.
    static qint64 Timed(SoundPlayer& player, const QString& name, SoundMode mode) {
        QElapsedTimer clock;
        clock.start();
        player.Play(name.toStdString(), mode);
        return clock.elapsed();
    }

private:
    ScratchWorkingDirectory m_dir;
};
} // namespace

TEST_F(SoundSdlPlayer, SyncPlayReturnsWhenTheSoundHasPlayed) {
    SdlSoundPlayer player;
    const qint64 first = Timed(player, "cue.wav", SoundMode::Sync);
    EXPECT_GE(first, 200);
    EXPECT_LE(first, 600);
    EXPECT_FALSE(player.IsPlaying());
    // Again, from the cue already loaded.
    const qint64 second = Timed(player, "cue.wav", SoundMode::Sync);
    EXPECT_GE(second, 200);
    EXPECT_LE(second, 600);
}

TEST_F(SoundSdlPlayer, AsyncPlayReturnsAtOnceAndPlaysOn) {
    SdlSoundPlayer player;
    EXPECT_LT(Timed(player, "cue.wav", SoundMode::Async), 100);
    EXPECT_TRUE(player.IsPlaying());
    RunEventsFor(500);
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(SoundSdlPlayer, ANewCallStopsTheSoundPlaying) {
    Write("long.wav", Wav(2000));
    SdlSoundPlayer player;
    player.Play("long.wav", SoundMode::Async);
    ASSERT_TRUE(player.IsPlaying());
    // The short one plays in full, and nothing of the long one is left after it.
    const qint64 took = Timed(player, "cue.wav", SoundMode::Sync);
    EXPECT_GE(took, 200);
    EXPECT_LE(took, 600);
    EXPECT_FALSE(player.IsPlaying());

    // Also a call that cannot play stops it.
    player.Play("long.wav", SoundMode::Async);
    ASSERT_TRUE(player.IsPlaying());
    player.Play("missing.wav", SoundMode::Async);
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(SoundSdlPlayer, FilesThatCannotPlayReturnAtOnce) {
    QByteArray noise(4000, '\0');
    for (char& c : noise)
        c = char(QRandomGenerator::global()->bounded(256));
    Write("noise.wav", noise);
    Write("truncated.wav", Wav(300).left(30));
    Write("empty.wav", QByteArray());
    QByteArray noData = Wav(300).left(44);
    Write("nodata.wav", noData);
    QByteArray badFormat = Wav(300);
    badFormat[20] = char(0x77); // an unknown encoding
    Write("badformat.wav", badFormat);
    Write("toofast.wav", Wav(300, MaxCueRate + 1));
    ASSERT_TRUE(QDir().mkdir("folder.wav"));
    ASSERT_TRUE(QDir().mkdir("sub"));
    Write("sub/cue.wav", Wav(300));

    SdlSoundPlayer player;
    const QString names[] = {"missing.wav",
                             "noise.wav",
                             "truncated.wav",
                             "empty.wav",
                             "nodata.wav",
                             "badformat.wav",
                             "toofast.wav",
                             "folder.wav",
                             "sub/cue.wav",
                             "sub\\cue.wav",
                             QDir::current().absoluteFilePath("cue.wav"),
                             "./cue.wav",
                             ""};
    for (const QString& name : names) {
        EXPECT_LT(Timed(player, name, SoundMode::Sync), 100) << name.toStdString();
        EXPECT_FALSE(player.IsPlaying()) << name.toStdString();
    }
    // The player still works after all that.
    EXPECT_GE(Timed(player, "cue.wav", SoundMode::Sync), 200);
}

TEST_F(SoundSdlPlayer, WithoutAnAudioDeviceNothingPlays) {
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    SdlSoundPlayer player;
    EXPECT_LT(Timed(player, "cue.wav", SoundMode::Sync), 100);
    EXPECT_FALSE(player.IsDeviceOpen());
    EXPECT_LT(Timed(player, "cue.wav", SoundMode::Sync), 100);
    qputenv("SDL_AUDIODRIVER", "dummy");
}

TEST_F(SoundSdlPlayer, TheDeviceClosesWhenIdle) {
    SdlSoundPlayer player;
    player.SetCloseDelay(100);
    const int threadsBefore = ThreadCount();
    // The device opens on a worker, so the call itself does not wait for it.
    EXPECT_LT(Timed(player, "cue.wav", SoundMode::Async), 50);
    EXPECT_TRUE(RunEventsUntil([&] { return player.IsDeviceOpen(); }, 500));
    EXPECT_GT(ThreadCount(), threadsBefore) << "the device plays on a thread of its own";
    RunEventsFor(200);
    EXPECT_TRUE(player.IsDeviceOpen()) << "closed while the sound still played";
    RunEventsFor(600);
    EXPECT_FALSE(player.IsDeviceOpen());
    EXPECT_EQ(ThreadCount(), threadsBefore);
    // And opens again for the next sound.
    EXPECT_GE(Timed(player, "cue.wav", SoundMode::Sync), 200);
}

TEST_F(SoundSdlPlayer, WithoutASoundCardNothingIsPrinted) {
    // ALSA with a configuration that names no device at all, as on a machine without a
    // sound card: the library would report each failed open on the terminal.
    Write("asound.conf", QByteArray());
    qputenv("ALSA_CONFIG_PATH", QDir::current().absoluteFilePath("asound.conf").toLocal8Bit());
    qputenv("SDL_AUDIODRIVER", "alsa");
    QTemporaryFile captured;
    ASSERT_TRUE(captured.open());
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    ASSERT_GE(dup2(captured.handle(), STDERR_FILENO), 0);
    {
        SdlSoundPlayer player;
        player.Play("cue.wav", SoundMode::Sync);
        EXPECT_FALSE(player.IsDeviceOpen());
    }
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    qunsetenv("ALSA_CONFIG_PATH");
    qputenv("SDL_AUDIODRIVER", "dummy");
    captured.seek(0);
    EXPECT_EQ(captured.readAll().toStdString(), "");
}

TEST_F(SoundSdlPlayer, SyncCueHoldsTheGameAtMostTwoSecondsAndPlaysOn) {
    Write("long.wav", Wav(5000));
    SdlSoundPlayer player;
    const qint64 held = Timed(player, "long.wav", SoundMode::Sync);
    EXPECT_GE(held, SdlSoundPlayer::MaxSyncHoldMs - 50);
    EXPECT_LE(held, SdlSoundPlayer::MaxSyncHoldMs + 300);
    EXPECT_TRUE(player.IsPlaying()) << "the rest of the sound plays on";
}

TEST_F(SoundSdlPlayer, ACueIsReadOnceAndKeptWhenTheDeviceOpensAgain) {
    SdlSoundPlayer player;
    player.SetCloseDelay(50);
    EXPECT_GE(Timed(player, "cue.wav", SoundMode::Sync), 200);
    ASSERT_TRUE(RunEventsUntil([&] { return !player.IsDeviceOpen(); }, 1000));
    // Now the file holds no sound at all, but the cue read before still plays.
    Write("cue.wav", Wav(300).left(30));
    EXPECT_GE(Timed(player, "cue.wav", SoundMode::Sync), 200);
}

TEST_F(SoundSdlPlayer, PrepareOpensTheDeviceWithoutWaitingAndTheCueStartsFromIt) {
    SdlSoundPlayer player;
    QElapsedTimer clock;
    clock.start();
    player.Prepare({"cue.wav", "missing.wav", "../cue.wav"});
    EXPECT_LT(clock.elapsed(), 50);
    EXPECT_TRUE(RunEventsUntil([&] { return player.IsDeviceOpen(); }, 1000));
    const qint64 took = Timed(player, "cue.wav", SoundMode::Sync);
    EXPECT_GE(took, 200);
    EXPECT_LE(took, 600);
}

TEST_F(SoundSdlPlayer, ACueKeepsItsLengthUpToAMinute) {
    const SdlApi* sdl = LoadSdl();
    ASSERT_NE(sdl, nullptr);
    const DeviceFormat device{.freq = 44100, .format = AUDIO_S16SYS, .channels = 2};
    // The second claims one frame a second: its 200 frames would last 200 s, and a file
    // of 38 kB like it ten hours.
    Write("slow.wav", Wav(200'000, 1));
    for (const auto& [name, seconds] : {std::pair{"cue.wav", 0.3}, {"slow.wav", 60.0}}) {
        SCOPED_TRACE(name);
        const auto read = ReadCue(*sdl, name);
        ASSERT_NE(read, nullptr);
        const auto cue = ConvertCue(*sdl, *read, device);
        ASSERT_NE(cue, nullptr);
        EXPECT_NEAR(std::chrono::duration<double>(cue->Length()).count(), seconds, 0.01);
    }
}
