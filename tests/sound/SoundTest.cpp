// The player on SDL itself, in real time: what a fake cannot show, that SDL's drivers play
// and end their threads as the player expects, and that ALSA prints nothing without a card.
#include "sound/Sound.h"
#include "sound/PcmWav.h"
#include "support/WorkingDirectory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include <unistd.h>

namespace {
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
        Write("cue.wav", ToneWav(300));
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

// A synchronous call's bounds here tell apart a call that waits for its sound (300 ms), one
// that does not wait at all, and one held to the hold limit (two seconds), which a player
// would notice as the game standing still; a loaded machine is late by less than the gaps
// between them. How exactly a call ends with its last sample is the fake sound system's
// test (SoundPlayerTest.cpp).
constexpr qint64 HeldToTheLimit = SdlSoundPlayer::MaxSyncHoldMs - 500;

TEST_F(SoundSdlPlayer, SyncPlayReturnsWhenTheSoundHasPlayed) {
    SdlSoundPlayer player;
    const qint64 first = Timed(player, "cue.wav", SoundMode::Sync);
    EXPECT_GE(first, 200);
    EXPECT_LT(first, HeldToTheLimit);
    EXPECT_FALSE(player.IsPlaying());
    // Again, from the cue already loaded.
    const qint64 second = Timed(player, "cue.wav", SoundMode::Sync);
    EXPECT_GE(second, 200);
    EXPECT_LT(second, HeldToTheLimit);
}

TEST_F(SoundSdlPlayer, WithoutAnAudioDeviceNothingPlays) {
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    SdlSoundPlayer player;
    // The first call waits while SDL is loaded and finds no driver, which on a loaded
    // machine takes a tenth of a second or more; it is not held until the hold limit.
    EXPECT_LT(Timed(player, "cue.wav", SoundMode::Sync), HeldToTheLimit);
    EXPECT_FALSE(player.IsDeviceOpen());
    // The next makes no SDL call at all, and returns at once: far below any sound's length.
    EXPECT_LT(Timed(player, "cue.wav", SoundMode::Sync), 100);
    qputenv("SDL_AUDIODRIVER", "dummy");
}

TEST_F(SoundSdlPlayer, TheDeviceClosesWhenIdle) {
    SdlSoundPlayer player;
    player.SetCloseDelay(100);
    const int threadsBefore = ThreadCount();
    // The device opens on a worker, so the call itself does not wait for it, nor for its
    // sound: it returns well before the cue's 300 ms, with room for a loaded machine to start
    // the worker under the sanitizers (56 ms seen). That it waits for nothing at all, not
    // even a device that hangs opening, the fake sound system's tests show exactly.
    EXPECT_LT(Timed(player, "cue.wav", SoundMode::Async), 200);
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
