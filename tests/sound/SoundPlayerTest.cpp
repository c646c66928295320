// The sound player on a fake sound system whose clock the test moves: the cases that on a
// real device depend on the machine's timing, each exact and in milliseconds.
#include "sound/PcmWav.h"
#include "sound/Sound.h"
#include "support/FakeSdl.h"
#include "support/WorkingDirectory.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using std::chrono::milliseconds;
using Step = FakeSdl::Step;
using TimePoint = FakeSdl::TimePoint;

namespace {
// The device's buffer: 512 frames at 44.1 kHz. A cue starts within two of its call.
constexpr double BufferMs = 512 * 1000.0 / 44100;
// The player's own limits (see Sound.cpp), as the tests hold it to them.
constexpr double SilentDeviceMs = 200;
constexpr double StuckWorkerMs = 500;
constexpr double StartingDeviceMs = 3000;
constexpr double ShutdownWaitMs = 1000;

// A file of one steady level, in the device's own format unless told, so that every sample
// the device plays shows which cue it came from.
QByteArray Wav(int milliseconds, int level, int rate = 44100, int channels = 2) {
    return PcmWav(milliseconds, rate, channels,
                  [level](std::uint32_t) { return std::int16_t(level); });
}

constexpr int LevelA = 1000;
constexpr int LevelB = 4000;
constexpr int LevelLong = 16000;

class SoundPlayerFake : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.Entered());
        Write("a.wav", Wav(300, LevelA));
        Write("b.wav", Wav(100, LevelB));
        Write("long.wav", Wav(5000, LevelLong));
    }

    static void Write(const QString& name, const QByteArray& bytes) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A synchronous call, on a thread of its own: the test moves the clock meanwhile.
    std::unique_ptr<FakeSdl::Call> PlaySync(const std::string& name) {
        return m_fake.Run([this, name] { m_player->Play(name, SoundMode::Sync); });
    }

    // The sounds heard from a moment on.
    std::vector<FakeSdl::Sound> HeardSince(TimePoint since) const {
        std::vector<FakeSdl::Sound> after;
        for (const FakeSdl::Sound& sound : m_fake.Heard()) {
            if (sound.end > since)
                after.push_back(sound);
        }
        return after;
    }

    static std::string Describe(const std::vector<FakeSdl::Sound>& sounds, TimePoint since) {
        std::string text = "heard:";
        for (const FakeSdl::Sound& sound : sounds)
            text += " level " + std::to_string(sound.level) + " from " +
                    std::to_string(FakeSdl::Ms(since, sound.begin)) + " ms for " +
                    std::to_string(sound.Ms()) + " ms;";
        return text;
    }

    void TearDown() override { EndPlayer(); }

    // A worker a test left hung is let go, and the player ends on a thread of its own, since
    // its end may wait for the clock.
    void EndPlayer() {
        m_fake.Release();
        const auto end = m_fake.Run([this] { m_player.reset(); });
    }

    void RestartPlayer() {
        EndPlayer();
        ASSERT_EQ(m_fake.PlayerThreads(), 0);
        m_player = std::make_unique<SdlSoundPlayer>(m_fake.Loader(), m_fake.Clock());
    }

    ScratchWorkingDirectory m_dir;
    FakeSdl m_fake;
    std::unique_ptr<SdlSoundPlayer> m_player =
        std::make_unique<SdlSoundPlayer>(m_fake.Loader(), m_fake.Clock());
};
} // namespace

TEST_F(SoundPlayerFake, ASynchronousCueHoldsItsCallerUntilItsLastSampleHasLeftTheDevice) {
    // The device's clock may run slow or fast against the machine's: the wait follows the
    // device, not the cue's nominal length. The first call opens the device, the second
    // finds the cue loaded and starts it from the caller's thread.
    for (const double drift : {1.0, 1.25, 0.8}) {
        m_fake.SetDrift(drift);
        ASSERT_FALSE(m_fake.DeviceOpen());
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE("drift " + std::to_string(drift) + " round " + std::to_string(round));
            m_fake.Advance(milliseconds(7 + 30 * round)); // calls at different points of a buffer
            const TimePoint called = m_fake.Now();
            const auto call = PlaySync("a.wav");
            m_fake.Advance(milliseconds(1000));
            ASSERT_TRUE(call->Done());
            const auto sounds = HeardSince(called);
            ASSERT_EQ(sounds.size(), 1u) << Describe(sounds, called);
            const FakeSdl::Sound& sound = sounds[0];
            EXPECT_EQ(sound.level, LevelA);
            EXPECT_NEAR(sound.Ms(), 300 * drift, 0.1);
            EXPECT_GT(FakeSdl::Ms(called, sound.begin), 0.0);
            EXPECT_LE(FakeSdl::Ms(called, sound.begin), 2 * BufferMs * drift);
            // The player knows its buffer's nominal length only: a drifting device moves the
            // true end by a part of two buffers.
            const double late = FakeSdl::Ms(sound.end, call->ReturnedAt());
            EXPECT_NEAR(late, 0.0, 2 * BufferMs * std::abs(drift - 1) + 0.01);
            EXPECT_FALSE(m_player->IsPlaying());
        }
        // The device closes after its quiet spell, and the next drift opens it afresh.
        m_fake.Advance(milliseconds(3500));
    }
}

TEST_F(SoundPlayerFake, ASynchronousCueHoldsTheGameAtMostTwoSecondsAndPlaysOn) {
    const TimePoint called = m_fake.Now();
    const auto call = PlaySync("long.wav");
    m_fake.Advance(milliseconds(SdlSoundPlayer::MaxSyncHoldMs - 1));
    EXPECT_FALSE(call->Done());
    m_fake.Advance(milliseconds(2));
    ASSERT_TRUE(call->Done());
    EXPECT_NEAR(FakeSdl::Ms(called, call->ReturnedAt()), SdlSoundPlayer::MaxSyncHoldMs, 1.0);
    EXPECT_TRUE(m_player->IsPlaying()) << "the rest of the sound plays on";
    m_fake.Advance(milliseconds(3100));
    EXPECT_FALSE(m_player->IsPlaying());
    const auto sounds = HeardSince(called);
    ASSERT_EQ(sounds.size(), 1u) << Describe(sounds, called);
    EXPECT_NEAR(sounds[0].Ms(), 5000, 0.1);
}

TEST_F(SoundPlayerFake, AnAsynchronousCueReturnsAtOnceAndPlaysOn) {
    // On the test's own thread: a call that waited for the clock would stop the test.
    const TimePoint called = m_fake.Now();
    m_player->Play("a.wav", SoundMode::Async);
    EXPECT_EQ(m_fake.Now(), called);
    EXPECT_TRUE(m_player->IsPlaying());
    m_fake.Advance(milliseconds(300));
    EXPECT_TRUE(m_player->IsPlaying());
    m_fake.Advance(milliseconds(100));
    EXPECT_FALSE(m_player->IsPlaying());
    const auto sounds = HeardSince(called);
    ASSERT_EQ(sounds.size(), 1u) << Describe(sounds, called);
    EXPECT_NEAR(sounds[0].Ms(), 300, 0.1);
}

TEST_F(SoundPlayerFake, ACueOpensFromAFolderNamedInAnotherCodePage) {
    // "游戏" in GBK: bytes that are no UTF-8, which no QString holds as they are, as the
    // folder of a player in a zh_CN.GBK locale is named.
    const char* folder = "\xd3\xce\xcf\xb7";
    ASSERT_EQ(mkdir(folder, 0755), 0);
    ASSERT_EQ(rename("a.wav", "\xd3\xce\xcf\xb7/a.wav"), 0);
    ASSERT_EQ(chdir(folder), 0);
    const TimePoint called = m_fake.Now();
    m_player->Play("a.wav", SoundMode::Async);
    m_fake.Advance(milliseconds(400));
    const auto sounds = HeardSince(called);
    EXPECT_EQ(chdir(".."), 0);
    ASSERT_EQ(sounds.size(), 1u) << Describe(sounds, called);
    EXPECT_EQ(sounds[0].level, LevelA);
}

TEST_F(SoundPlayerFake, ANewCallStopsTheSoundPlayingEvenOneThatCannotPlay) {
    Write("noise.wav", QByteArray(4000, 'x'));
    const struct {
        const char* name;
        int level; // of the sound that follows, 0 for none
    } calls[] = {{"b.wav", LevelB}, {"missing.wav", 0}, {"noise.wav", 0}, {"../b.wav", 0}};
    for (const auto& next : calls) {
        SCOPED_TRACE(next.name);
        const TimePoint since = m_fake.Now();
        m_player->Play("long.wav", SoundMode::Async);
        m_fake.Advance(milliseconds(100));
        const TimePoint stopped = m_fake.Now();
        const auto call = PlaySync(next.name);
        m_fake.Advance(milliseconds(500));
        ASSERT_TRUE(call->Done());
        EXPECT_FALSE(m_player->IsPlaying());
        const auto sounds = HeardSince(since);
        ASSERT_EQ(sounds.size(), next.level == 0 ? 1u : 2u) << Describe(sounds, since);
        // The long one stops with the buffer the device held at the call.
        EXPECT_EQ(sounds[0].level, LevelLong);
        EXPECT_LE(FakeSdl::Ms(stopped, sounds[0].end), 2 * BufferMs);
        if (next.level != 0) {
            EXPECT_EQ(sounds[1].level, next.level);
            EXPECT_NEAR(sounds[1].Ms(), 100, 0.1);
        }
    }
}

TEST_F(SoundPlayerFake, FilesThatCannotPlayReturnAtOnceAndPlayNothing) {
    Write("noise.wav", QByteArray(4000, 'x'));
    Write("truncated.wav", Wav(300, LevelA).left(30));
    Write("empty.wav", QByteArray());
    Write("nodata.wav", Wav(300, LevelA).left(44));
    QByteArray badFormat = Wav(300, LevelA);
    badFormat[20] = char(0x77); // an unknown encoding
    Write("badformat.wav", badFormat);
    Write("toofast.wav", Wav(300, LevelA, 384001, 1));
    ASSERT_TRUE(QDir().mkdir("folder.wav"));
    ASSERT_TRUE(QDir().mkdir("sub"));
    Write("sub/a.wav", Wav(300, LevelA));
    const std::string names[] = {"missing.wav",
                                 "folder.wav",
                                 "noise.wav",
                                 "truncated.wav",
                                 "empty.wav",
                                 "nodata.wav",
                                 "badformat.wav",
                                 "toofast.wav",
                                 "sub/a.wav",
                                 "sub\\a.wav",
                                 QDir::current().absoluteFilePath("a.wav").toStdString(),
                                 "./a.wav",
                                 ""};
    const TimePoint since = m_fake.Now();
    for (const std::string& name : names) {
        // On the test's own thread, which a wait for the clock would stop.
        m_player->Play(name, SoundMode::Sync);
        EXPECT_EQ(m_fake.Now(), since) << name;
        EXPECT_FALSE(m_player->IsPlaying()) << name;
        // Names that are no file in the folder are told by one look there, with no device.
        if (name == "missing.wav" || name == "folder.wav") {
            EXPECT_EQ(m_fake.OpenTries(), 0) << name;
        }
    }
    m_fake.Advance(milliseconds(500));
    EXPECT_TRUE(m_fake.Heard().empty()) << Describe(m_fake.Heard(), since);
    // The player still works after all that.
    const auto call = PlaySync("a.wav");
    m_fake.Advance(milliseconds(500));
    ASSERT_EQ(HeardSince(since).size(), 1u);
}

TEST_F(SoundPlayerFake, ALostDeviceEndsTheCueAndTheNextCueOpensAnother) {
    const TimePoint called = m_fake.Now();
    const auto held = PlaySync("a.wav");
    m_fake.Advance(milliseconds(50));
    const TimePoint lostAt = m_fake.Now();
    m_fake.Lose();
    m_fake.Advance(milliseconds(50));
    // The waiting call ends at the device's next callback, which tells of the loss.
    ASSERT_TRUE(held->Done());
    EXPECT_LE(FakeSdl::Ms(lostAt, held->ReturnedAt()), BufferMs);
    EXPECT_FALSE(m_player->IsPlaying());
    EXPECT_FALSE(m_fake.DeviceOpen()) << "the worker closes the lost device";
    const auto before = HeardSince(called);
    ASSERT_EQ(before.size(), 1u) << Describe(before, called);
    EXPECT_LE(FakeSdl::Ms(lostAt, before[0].end), 2 * BufferMs);

    // The next cue does not wait for the new device, and plays on it in full.
    const TimePoint again = m_fake.Now();
    const auto next = PlaySync("a.wav");
    EXPECT_TRUE(next->Done());
    EXPECT_EQ(next->ReturnedAt(), again);
    m_fake.Advance(milliseconds(500));
    EXPECT_EQ(m_fake.Opens(), 2);
    const auto after = HeardSince(again);
    ASSERT_EQ(after.size(), 1u) << Describe(after, again);
    EXPECT_NEAR(after[0].Ms(), 300, 0.1);
}

TEST_F(SoundPlayerFake, AHungServerNeverHoldsTheGame) {
    // A server that hangs stops calling back, and closing its device hangs too.
    const auto first = PlaySync("long.wav");
    m_fake.Advance(milliseconds(100));
    const TimePoint frozenAt = m_fake.Now();
    m_fake.Freeze(true);
    m_fake.HangAt(Step::Close);
    for (int ms = 0; ms < 500 && !first->Done(); ++ms)
        m_fake.Advance(milliseconds(1));
    ASSERT_TRUE(first->Done());
    // Only a device that has been silent this long counts as stopped.
    const double held = FakeSdl::Ms(frozenAt, first->ReturnedAt());
    EXPECT_GE(held, SilentDeviceMs - BufferMs);
    EXPECT_LE(held, SilentDeviceMs);
    // Nor does the next cue wait, while the worker hangs closing the silent device.
    const TimePoint nextCalled = m_fake.Now();
    const auto next = PlaySync("a.wav");
    EXPECT_TRUE(next->Done());
    EXPECT_EQ(next->ReturnedAt(), nextCalled);
    m_fake.Advance(milliseconds(400));
    EXPECT_TRUE(m_fake.Hung()) << "the worker closes the silent device";

    // While the worker hangs, no cue waits.
    for (int i = 0; i < 10; ++i) {
        const TimePoint called = m_fake.Now();
        const auto call = PlaySync(i % 2 == 0 ? "a.wav" : "b.wav");
        EXPECT_TRUE(call->Done());
        EXPECT_EQ(call->ReturnedAt(), called);
        m_fake.Advance(milliseconds(150));
    }

    // The server wakes: the device closes, the last cue called plays on another, as it was
    // called less than a second ago, and so does the next.
    m_fake.Freeze(false);
    const TimePoint woke = m_fake.Now();
    m_fake.Release();
    m_fake.Advance(milliseconds(300));
    const auto late = HeardSince(woke);
    ASSERT_EQ(late.size(), 1u) << Describe(late, woke);
    EXPECT_EQ(late[0].level, LevelB);
    const TimePoint back = m_fake.Now();
    const auto call = PlaySync("a.wav");
    m_fake.Advance(milliseconds(500));
    const auto sounds = HeardSince(back);
    ASSERT_EQ(sounds.size(), 1u) << Describe(sounds, back);
    EXPECT_EQ(sounds[0].level, LevelA);
    EXPECT_EQ(m_fake.Opens(), 2);
}

TEST_F(SoundPlayerFake, ADeviceSlowToStartPlaysTheCueWholeAndOnlyOneThatPlayedAndStopsIsLost) {
    // A fresh device may wait a second or more for the server to start (an idle sink, a
    // card waking up): before its first buffer, or after taking the first. The cue plays
    // late but whole; a synchronous one waits for its last sample, at most for the hold
    // limit.
    const struct {
        SoundMode mode;
        bool firstBufferTaken; // the stall begins after the device's first buffer
        int stallMs;
        double heldMs; // how long a synchronous call holds its caller
    } rounds[] = {{SoundMode::Async, true, 1300, 0},
                  {SoundMode::Async, false, 2500, 0},
                  {SoundMode::Sync, true, 1300, 1300 + 300},
                  {SoundMode::Sync, true, 2500, SdlSoundPlayer::MaxSyncHoldMs}};
    for (const auto& round : rounds) {
        SCOPED_TRACE(std::to_string(round.stallMs) + " ms stall" +
                     (round.firstBufferTaken ? " after the first buffer, " : ", ") +
                     (round.mode == SoundMode::Sync ? "sync" : "async"));
        RestartPlayer();
        m_player->SetCloseDelay(100);
        const int opens = m_fake.Opens();
        const auto taken = m_player->CueSoundTaken();
        const TimePoint called = m_fake.Now();
        m_fake.Freeze(!round.firstBufferTaken);
        const auto call = round.mode == SoundMode::Sync ? PlaySync("a.wav") : nullptr;
        if (round.mode == SoundMode::Async)
            m_player->Play("a.wav", SoundMode::Async);
        m_fake.Advance(milliseconds(1));
        m_fake.Freeze(true);
        m_fake.Advance(milliseconds(round.stallMs));
        EXPECT_TRUE(m_fake.DeviceOpen()) << "a device that has not yet played is not lost";
        EXPECT_TRUE(m_player->IsPlaying());
        m_fake.Freeze(false);
        m_fake.Advance(milliseconds(500));
        EXPECT_EQ(m_fake.Opens(), opens + 1);
        EXPECT_EQ(m_player->CueSoundTaken() - taken, milliseconds(300));
        const auto sounds = HeardSince(called);
        double heard = 0;
        for (const FakeSdl::Sound& sound : sounds) {
            EXPECT_EQ(sound.level, LevelA);
            heard += sound.Ms();
        }
        EXPECT_NEAR(heard, 300, 0.1) << Describe(sounds, called);
        if (call != nullptr) {
            ASSERT_TRUE(call->Done());
            EXPECT_NEAR(FakeSdl::Ms(called, call->ReturnedAt()), round.heldMs, 2 * BufferMs);
        }
    }

    // Once it has played, a device that stops taking buffers is lost as soon as it has been
    // silent for a fifth of a second, and the cue with it.
    const TimePoint called = m_fake.Now();
    m_player->Play("long.wav", SoundMode::Async);
    m_fake.Advance(milliseconds(100));
    const TimePoint frozenAt = m_fake.Now();
    m_fake.Freeze(true);
    m_fake.Advance(milliseconds(int(SilentDeviceMs) - 20));
    EXPECT_TRUE(m_fake.DeviceOpen());
    m_fake.Advance(milliseconds(20));
    EXPECT_FALSE(m_fake.DeviceOpen());
    EXPECT_FALSE(m_player->IsPlaying());
    m_fake.Freeze(false);
    const auto sounds = HeardSince(called);
    ASSERT_EQ(sounds.size(), 1u) << Describe(sounds, called);
    EXPECT_LE(FakeSdl::Ms(frozenAt, sounds[0].end), 2 * BufferMs);
}

TEST_F(SoundPlayerFake, ADeviceThatNeverStartsIsLostAndTheNextCueOpensAnother) {
    // The device takes its first buffer and no other: after a while it counts as lost, the
    // cue waiting on it ends, and the next cue opens another device and plays on it.
    const TimePoint called = m_fake.Now();
    m_player->Play("a.wav", SoundMode::Async);
    m_fake.Advance(milliseconds(1));
    m_fake.Freeze(true);
    m_fake.Advance(milliseconds(int(StartingDeviceMs) - 10));
    EXPECT_TRUE(m_fake.DeviceOpen());
    EXPECT_TRUE(m_player->IsPlaying());
    m_fake.Advance(milliseconds(20));
    EXPECT_FALSE(m_fake.DeviceOpen());
    EXPECT_FALSE(m_player->IsPlaying());
    m_fake.Freeze(false);
    const TimePoint again = m_fake.Now();
    m_player->Play("b.wav", SoundMode::Async);
    m_fake.Advance(milliseconds(300));
    EXPECT_EQ(m_fake.Opens(), 2);
    const auto sounds = HeardSince(called);
    ASSERT_EQ(sounds.size(), 2u) << Describe(sounds, called);
    EXPECT_EQ(sounds[0].level, LevelA);
    EXPECT_LE(sounds[0].Ms(), BufferMs + 0.01) << "only the first buffer";
    EXPECT_EQ(sounds[1].level, LevelB);
    EXPECT_NEAR(sounds[1].Ms(), 100, 0.1);
    EXPECT_LE(FakeSdl::Ms(again, sounds[1].begin), 2 * BufferMs);
}

TEST_F(SoundPlayerFake, AWorkerStuckInTheSoundSystemHoldsASynchronousCueAtMostHalfASecond) {
    // The worker hangs opening the device for the cue, or closing it after a quiet spell.
    for (const Step step : {Step::Open, Step::Close}) {
        SCOPED_TRACE(step == Step::Open ? "open" : "close");
        RestartPlayer();
        m_player->SetCloseDelay(0);
        m_fake.HangAt(step);
        if (step == Step::Close) {
            m_player->Play("b.wav", SoundMode::Async);
            m_fake.Advance(milliseconds(300));
        }
        const TimePoint called = m_fake.Now();
        const auto first = PlaySync("a.wav");
        ASSERT_TRUE(m_fake.Hung());
        EXPECT_TRUE(m_player->IsPlaying()) << "a call handed to the worker waits to play";
        m_fake.Advance(milliseconds(1000));
        ASSERT_TRUE(first->Done());
        const double stuck = FakeSdl::Ms(m_fake.HungSince(), first->ReturnedAt());
        EXPECT_NEAR(stuck, StuckWorkerMs, 0.01)
            << "held " << FakeSdl::Ms(called, first->ReturnedAt());
        // Once the worker is known to be stuck, no cue waits for it.
        const TimePoint later = m_fake.Now();
        const auto second = PlaySync("b.wav");
        EXPECT_TRUE(second->Done());
        EXPECT_EQ(second->ReturnedAt(), later);
        EXPECT_TRUE(m_player->IsPlaying()) << "a call handed to the worker waits to play";
    }
}

TEST_F(SoundPlayerFake, ACueTakenUpTooLateIsDroppedAndOneInTimePlays) {
    // A cue plays only if it can start within a second of its call: whether the worker hangs
    // while it closes the device after a quiet spell, and takes the cue up late, or takes it
    // up at once and hangs opening the device for it.
    m_player->SetCloseDelay(100);
    const struct {
        Step hangAt;
        int hangMs;
        bool heard;
    } rounds[] = {{Step::Close, 500, true},
                  {Step::Close, 1500, false},
                  {Step::Open, 500, true},
                  {Step::Open, 1500, false}};
    for (const auto& round : rounds) {
        SCOPED_TRACE(std::string(round.hangAt == Step::Close ? "close " : "open ") +
                     std::to_string(round.hangMs));
        if (round.hangAt == Step::Close) {
            m_player->Play("b.wav", SoundMode::Async);
            m_fake.HangAt(Step::Close);
            m_fake.Advance(milliseconds(300));
            ASSERT_TRUE(m_fake.Hung());
        } else {
            m_fake.HangAt(Step::Open);
        }
        const TimePoint called = m_fake.Now();
        m_player->Play("a.wav", SoundMode::Async);
        if (round.hangAt == Step::Open) {
            m_fake.Settle();
            ASSERT_TRUE(m_fake.Hung());
        }
        EXPECT_TRUE(m_player->IsPlaying()) << "a call handed to the worker waits to play";
        m_fake.Advance(milliseconds(round.hangMs));
        const TimePoint released = m_fake.Now();
        m_fake.Release();
        m_fake.Advance(milliseconds(500));
        const auto sounds = HeardSince(called);
        ASSERT_EQ(sounds.size(), round.heard ? 1u : 0u) << Describe(sounds, called);
        if (round.heard) {
            EXPECT_EQ(sounds[0].level, LevelA);
            EXPECT_LE(FakeSdl::Ms(released, sounds[0].begin), 2 * BufferMs);
        }
        EXPECT_FALSE(m_player->IsPlaying());
        m_fake.Advance(milliseconds(1000));
    }
}

TEST_F(SoundPlayerFake, TheDeviceClosesAfterAQuietSpellAndTheNextCueOpensItAgain) {
    m_player->SetCloseDelay(250);
    m_player->Play("a.wav", SoundMode::Async);
    m_fake.Settle();
    EXPECT_TRUE(m_fake.DeviceOpen());
    EXPECT_EQ(m_fake.PlayerThreads(), 1);
    m_fake.Advance(milliseconds(300));
    const auto sounds = m_fake.Heard();
    ASSERT_EQ(sounds.size(), 1u);
    const TimePoint end = sounds[0].end;
    m_fake.Advance(milliseconds(int(FakeSdl::Ms(m_fake.Now(), end)) + 235));
    EXPECT_TRUE(m_fake.DeviceOpen()) << "closed before the quiet spell was over";
    m_fake.Advance(milliseconds(30));
    EXPECT_FALSE(m_fake.DeviceOpen());
    EXPECT_FALSE(m_player->IsDeviceOpen());
    EXPECT_EQ(m_fake.PlayerThreads(), 0) << "an idle player keeps no thread";

    const TimePoint called = m_fake.Now();
    const auto call = PlaySync("a.wav");
    m_fake.Advance(milliseconds(500));
    ASSERT_TRUE(call->Done());
    EXPECT_EQ(m_fake.Opens(), 2);
    const auto again = HeardSince(called);
    ASSERT_EQ(again.size(), 1u) << Describe(again, called);
    EXPECT_NEAR(again[0].Ms(), 300, 0.1);
    EXPECT_NEAR(FakeSdl::Ms(again[0].end, call->ReturnedAt()), 0.0, 0.01);
}

TEST_F(SoundPlayerFake, ACueIsReadOnceAndConvertedAgainForANewDeviceFormat) {
    m_player->SetCloseDelay(50);
    const auto first = PlaySync("a.wav");
    m_fake.Advance(milliseconds(600));
    ASSERT_FALSE(m_fake.DeviceOpen());
    // Now the file holds no sound at all, but the cue read before still plays, on a device
    // of another format too.
    Write("a.wav", Wav(300, LevelA).left(30));
    const struct {
        int freq;
        int channels;
    } formats[] = {{44100, 2}, {48000, 1}, {22050, 2}};
    for (const auto& format : formats) {
        SCOPED_TRACE(format.freq);
        m_fake.SetFormat(format.freq, format.channels);
        const TimePoint called = m_fake.Now();
        const auto call = PlaySync("a.wav");
        m_fake.Advance(milliseconds(600));
        ASSERT_TRUE(call->Done());
        ASSERT_FALSE(m_fake.DeviceOpen());
        double heard = 0;
        for (const FakeSdl::Sound& sound : HeardSince(called))
            heard += sound.Ms();
        EXPECT_NEAR(heard, 300, 1.0) << Describe(HeardSince(called), called);
    }
}

TEST_F(SoundPlayerFake, AfterARefusedOpenNoCueTriesAgainForASecond) {
    m_fake.Refuse(Step::Open);
    m_player->Play("a.wav", SoundMode::Sync);
    EXPECT_EQ(m_fake.OpenTries(), 1);
    m_fake.Advance(milliseconds(900));
    m_player->Play("a.wav", SoundMode::Sync);
    m_player->Prepare({"a.wav"});
    m_fake.Settle();
    EXPECT_EQ(m_fake.OpenTries(), 1);

    m_fake.Refuse(Step::Open, false);
    m_fake.Advance(milliseconds(101));
    const TimePoint called = m_fake.Now();
    const auto call = PlaySync("a.wav");
    m_fake.Advance(milliseconds(500));
    EXPECT_EQ(m_fake.OpenTries(), 2);
    EXPECT_EQ(HeardSince(called).size(), 1u);

    // Nor does a cue handed to the worker while it was still trying: the worker looks at the
    // refusal itself, as the caller could not yet know of it.
    RestartPlayer();
    m_fake.Refuse(Step::Open);
    m_fake.HangAt(Step::Open);
    m_player->Play("a.wav", SoundMode::Async);
    m_fake.Settle();
    ASSERT_TRUE(m_fake.Hung());
    m_player->Play("b.wav", SoundMode::Async);
    m_fake.Release();
    m_fake.Settle();
    EXPECT_EQ(m_fake.OpenTries(), 3);
    EXPECT_FALSE(m_player->IsPlaying());
}

TEST_F(SoundPlayerFake, WithoutSdlOrAudioNothingPlaysAndNothingWaits) {
    const struct {
        const char* what;
        bool missing;
        Step refused;
    } cases[] = {{"no SDL", true, Step::Open}, {"no audio", false, Step::Init}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_fake.SetMissing(c.missing);
        m_fake.Refuse(c.refused);
        const TimePoint called = m_fake.Now();
        m_player->Play("a.wav", SoundMode::Sync);
        EXPECT_EQ(m_fake.Now(), called);
        EXPECT_FALSE(m_player->IsPlaying());
        m_fake.Advance(milliseconds(1100));
        EXPECT_TRUE(m_fake.Heard().empty());
        EXPECT_EQ(m_fake.Opens(), 0);
        m_fake.Refuse(c.refused, false);
    }
}

TEST_F(SoundPlayerFake, PrepareOpensTheDeviceAheadAndTheCueStartsAtTheNextBuffer) {
    m_player->SetCloseDelay(200);
    m_player->Prepare({"a.wav", "missing.wav", "../a.wav"});
    m_fake.Settle();
    EXPECT_TRUE(m_fake.DeviceOpen());
    // Loaded already: the file may now hold anything.
    Write("a.wav", QByteArray("RIFF"));
    m_fake.Advance(milliseconds(37));
    const TimePoint called = m_fake.Now();
    const auto call = PlaySync("a.wav");
    m_fake.Advance(milliseconds(400));
    EXPECT_TRUE(call->Done());
    const auto sounds = HeardSince(called);
    ASSERT_EQ(sounds.size(), 1u) << Describe(sounds, called);
    EXPECT_LE(FakeSdl::Ms(called, sounds[0].begin), 2 * BufferMs);
}

TEST_F(SoundPlayerFake, PrepareKeepsTheDeviceOpenForOneQuietSpellFromNow) {
    m_player->SetCloseDelay(200);
    m_player->Prepare({"a.wav"});
    m_fake.Advance(milliseconds(190));
    EXPECT_TRUE(m_fake.DeviceOpen());
    m_fake.Advance(milliseconds(20));
    EXPECT_FALSE(m_fake.DeviceOpen());
    EXPECT_TRUE(m_fake.Heard().empty());
    // Also a device already open, which would close sooner.
    m_player->Play("b.wav", SoundMode::Async);
    m_fake.Advance(milliseconds(250));
    m_player->Prepare({"a.wav"});
    m_fake.Advance(milliseconds(190));
    EXPECT_TRUE(m_fake.DeviceOpen());
    m_fake.Advance(milliseconds(20));
    EXPECT_FALSE(m_fake.DeviceOpen());
}

TEST_F(SoundPlayerFake, ALoadedCueStartsWhileTheWorkerIsBusyReading) {
    // The worker reads the second file from a slow disk; the first, loaded, starts from the
    // caller's thread at the device's next buffer.
    m_player->Prepare({"a.wav"});
    m_fake.Settle();
    m_fake.HangAt(Step::Read);
    m_player->Prepare({"b.wav"});
    m_fake.Settle();
    ASSERT_TRUE(m_fake.Hung());
    m_fake.Advance(milliseconds(20));
    const TimePoint called = m_fake.Now();
    m_player->Play("a.wav", SoundMode::Async);
    m_fake.Advance(milliseconds(400));
    const auto sounds = HeardSince(called);
    ASSERT_EQ(sounds.size(), 1u) << Describe(sounds, called);
    EXPECT_EQ(sounds[0].level, LevelA);
    EXPECT_LE(FakeSdl::Ms(called, sounds[0].begin), 2 * BufferMs);
    m_fake.Release();
}

TEST_F(SoundPlayerFake, ThePlayerEndsAtOnceOrAfterASecondWithAStuckWorker) {
    // Idle or playing, the player's end closes the device and waits for nothing.
    m_player->Play("a.wav", SoundMode::Async);
    m_fake.Advance(milliseconds(100));
    const TimePoint ended = m_fake.Now();
    m_player.reset();
    EXPECT_EQ(m_fake.Now(), ended);
    EXPECT_FALSE(m_fake.DeviceOpen());
    EXPECT_EQ(m_fake.PlayerThreads(), 0);

    // With the worker stuck in the sound system, it waits a second and leaves the worker.
    m_player = std::make_unique<SdlSoundPlayer>(m_fake.Loader(), m_fake.Clock());
    m_fake.HangAt(Step::Open);
    m_player->Play("a.wav", SoundMode::Async);
    m_fake.Settle();
    ASSERT_TRUE(m_fake.Hung());
    const TimePoint called = m_fake.Now();
    const auto end = m_fake.Run([this] { m_player.reset(); });
    m_fake.Advance(milliseconds(2000));
    ASSERT_TRUE(end->Done());
    EXPECT_NEAR(FakeSdl::Ms(called, end->ReturnedAt()), ShutdownWaitMs, 1.0);
    EXPECT_EQ(m_fake.PlayerThreads(), 1);
    // When the sound system answers, the worker closes what it opened and ends.
    m_fake.Release();
    m_fake.Settle();
    EXPECT_FALSE(m_fake.DeviceOpen());
    EXPECT_EQ(m_fake.PlayerThreads(), 0);
}
