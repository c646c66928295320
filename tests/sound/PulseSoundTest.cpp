// The real player on a real sound server: a private PulseAudio daemon with a null sink,
// whose monitor is recorded and examined. Smoke tests: each cue is heard, and a killed or a
// stopped server never holds the game. How each case keeps its time is shown exactly, on a
// fake sound system, in SoundPlayerTest.cpp.
#include "sound/Sound.h"
#include "support/PulseRig.h"
#include "support/WorkingDirectory.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace pulse_rig;
using std::chrono::milliseconds;

namespace {
struct Timing {
    Clock::time_point called;
    Clock::time_point returned;
    double Ms() const { return MsBetween(called, returned); }
};

// The server and the test's cues, with the game as the server's only client.
class PulseSoundAlone : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.Entered());
        ASSERT_TRUE(m_server.Start()) << "the PulseAudio daemon did not start:\n" << m_server.Log();
        m_server.UseFromThisProcess();
        Write("tone.wav", SquareWav(250));
        Write("short.wav", SquareWav(100));
        Write("lock.wav", SquareWav(200));
    }

    static void Write(const QString& name, const std::vector<char>& bytes) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    }

    Server m_server;

private:
    ScratchWorkingDirectory m_dir;
};

// The same, with a recorder of the sink's monitor that hears what the game plays.
class PulseSound : public PulseSoundAlone {
protected:
    void SetUp() override {
        PulseSoundAlone::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_recorder.Start()) << "parec recorded nothing:\n" << m_server.Log();
    }
    void TearDown() override { m_recorder.Stop(); }

    // The sounds recorded so far, after the sink has had time to render the last one. Quiet
    // gaps shorter than the bridge lie inside one sound.
    std::vector<Sound> Heard(double bridgeMs) {
        std::this_thread::sleep_for(milliseconds(150));
        return FindSounds(m_recorder.Samples(), 100, bridgeMs);
    }

    // The sounds that began at or after a moment.
    std::vector<Sound> HeardSince(Clock::time_point since, double bridgeMs) {
        std::vector<Sound> after;
        for (const Sound& sound : Heard(bridgeMs)) {
            if (m_recorder.TimeOf(sound.begin) >= since)
                after.push_back(sound);
        }
        return after;
    }

    // The sounds' lengths and the gaps between them, for a failure's message.
    static std::string Describe(const std::vector<Sound>& sounds) {
        std::string text = "heard:";
        for (size_t i = 0; i < sounds.size(); ++i) {
            if (i > 0)
                text += " (gap " +
                        std::to_string(
                            int(double(sounds[i].begin - sounds[i - 1].end) * 1000 / RecordRate)) +
                        " ms)";
            text += " " + std::to_string(int(sounds[i].Ms())) + " ms";
            if (sounds[i].LongestGapMs() > 2.0)
                text += " (a dropout of " + std::to_string(int(sounds[i].LongestGapMs())) +
                        " ms inside)";
        }
        return text;
    }

    Recorder m_recorder{m_server};
};
} // namespace

TEST_F(PulseSoundAlone, EachCueAfterAQuietSpellIsPlayedWhole) {
    // No other client keeps the sink running: after each quiet spell the device closes, and
    // the next cue opens a fresh one, whose stream the server may take a second or more to
    // start. The player's own count of the samples the device took tells each cue's fate.
    SdlSoundPlayer player;
    std::string fates = "sound taken (ms):";
    int whole = 0;
    for (int i = 0; i < 5; ++i) {
        const auto taken = player.CueSoundTaken();
        const auto called = Clock::now();
        player.Play("lock.wav", SoundMode::Async);
        std::this_thread::sleep_for(milliseconds(100));
        while (player.IsPlaying() && Clock::now() - called < std::chrono::seconds(6))
            std::this_thread::sleep_for(milliseconds(20));
        const double ms =
            std::chrono::duration<double, std::milli>(player.CueSoundTaken() - taken).count();
        fates += " " + std::to_string(int(ms));
        if (std::abs(ms - 200) < 1)
            ++whole;
        // The quiet spell: the device closes three seconds after the cue's end.
        std::this_thread::sleep_for(std::chrono::seconds(4));
        EXPECT_FALSE(player.IsDeviceOpen()) << "cue " << i << ": open after a quiet spell";
    }
    EXPECT_EQ(whole, 5) << fates << "\n" << m_server.Log();
}

TEST_F(PulseSound, TheGameCuesAreHeardInOrderEachWithItsOwnLength) {
    const struct {
        const char* name;
        SoundMode mode;
    } cues[] = {{"blockchm.wav", SoundMode::Sync},
                {"blockhjl.wav", SoundMode::Sync},
                {"blockggl.wav", SoundMode::Async},
                {"blockbsl.wav", SoundMode::Async},
                {"blockjy.wav", SoundMode::Async}};
    std::vector<double> lengths;
    for (const auto& cue : cues) {
        const QString from = QStringLiteral(PELMORA_RUN_DIR "/") + cue.name;
        ASSERT_TRUE(QFile::copy(from, cue.name)) << from.toStdString();
        lengths.push_back(WavMs(cue.name));
        ASSERT_GT(lengths.back(), 0.0) << cue.name;
    }
    // The device opened and the cues loaded ahead, as the game does when a game starts: a
    // loaded machine may take more than the half second after which no cue waits for the
    // worker, which would drop the first cues (SoundPlayerTest.cpp shows that case).
    // The sound is looked for from before the device opens, which plays only silence until
    // the first cue: the recording's clock may lag the machine's by a few milliseconds, and
    // the first cue begins at once.
    const auto since = Clock::now();
    SdlSoundPlayer player;
    std::vector<std::string> names;
    for (const auto& cue : cues)
        names.emplace_back(cue.name);
    player.Prepare(names);
    for (int i = 0; i < 500 && !player.IsDeviceOpen(); ++i)
        std::this_thread::sleep_for(milliseconds(10));
    ASSERT_TRUE(player.IsDeviceOpen()) << m_server.Log();
    // Each asynchronous cue is waited out before the next, and a tenth of a second more: a
    // loaded machine may start one later than its call, and a fixed wait would then let the
    // next cue cut it short, which the game does on purpose.
    for (const auto& cue : cues) {
        player.Play(cue.name, cue.mode);
        if (cue.mode == SoundMode::Sync)
            continue;
        const auto called = Clock::now();
        while (player.IsPlaying() && Clock::now() - called < std::chrono::seconds(10))
            std::this_thread::sleep_for(milliseconds(10));
        std::this_thread::sleep_for(milliseconds(100));
    }
    // The pieces of sound, split at every quiet gap longer than the cues' own (under 3 ms).
    // A loaded machine's dropouts last as long as the gap of a buffer between two
    // synchronous cues, or longer (15 ms seen), so no gap tells where a cue ends: the
    // pieces are taken in order, as long as each brings the sound nearer to the cue's length
    // (a dropout may split off a last piece of a few milliseconds). A cue cut short by the
    // next, lost, or heard twice leaves the pieces and the cues out of step.
    const std::vector<Sound> pieces = HeardSince(since, 3.0);
    SCOPED_TRACE(Describe(pieces));
    size_t next = 0;
    for (size_t i = 0; i < std::size(cues); ++i) {
        double heard = 0;
        while (next < pieces.size() &&
               std::abs(heard + pieces[next].Ms() - lengths[i]) < std::abs(heard - lengths[i]))
            heard += pieces[next++].Ms();
        EXPECT_NEAR(heard, lengths[i], lengths[i] / 10) << cues[i].name;
    }
    EXPECT_EQ(next, pieces.size()) << "more sound than the cues";
}

// A game's cues, one every 150 ms, half of them synchronous, for a while.
std::vector<Timing> PlayCues(SoundPlayer& player, int milliseconds) {
    std::vector<Timing> timings;
    const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (int i = 0; Clock::now() < until; ++i) {
        Timing t;
        t.called = Clock::now();
        player.Play("short.wav", i % 2 == 0 ? SoundMode::Sync : SoundMode::Async);
        t.returned = Clock::now();
        timings.push_back(t);
        std::this_thread::sleep_until(t.called + std::chrono::milliseconds(150));
    }
    return timings;
}

TEST_F(PulseSound, AKilledServerLeavesTheGameSilentAndSoundComesBackWithIt) {
    SdlSoundPlayer player;
    // Both cues loaded, so that every cue after the kill goes straight to the device.
    player.Prepare({"tone.wav", "short.wav"});
    std::this_thread::sleep_for(milliseconds(300));
    player.Play("tone.wav", SoundMode::Async);
    std::this_thread::sleep_for(milliseconds(100));
    m_server.Kill();
    // Without a server a call waits at most until the device's next buffer tells of the
    // loss, a few milliseconds, never until the hold limit (two seconds).
    for (const Timing& t : PlayCues(player, 2000))
        EXPECT_LT(t.Ms(), 300.0) << "a cue held the game without a server";

    ASSERT_TRUE(m_server.Start()) << m_server.Log();
    ASSERT_TRUE(m_recorder.Start());
    const auto back = Clock::now();
    const std::vector<Timing> timings = PlayCues(player, 3000);
    // The pieces of sound, split at any gap (the tone has none of its own).
    const std::vector<Sound> pieces = HeardSince(back, 3.0);
    ASSERT_FALSE(pieces.empty()) << "no sound after the server came back";
    SCOPED_TRACE(Describe(pieces));
    EXPECT_LT(MsBetween(back, m_recorder.TimeOf(pieces.front().begin)), 1500.0);
    // From the first cue heard on, every cue is heard in full: the first may have waited
    // for the new device and been cut short by the next, and a loaded machine's dropouts
    // split cues, so the sound is added up, and a cue lost or heard twice is 100 ms more or
    // less.
    const auto begun = m_recorder.TimeOf(pieces.front().begin);
    const auto first = std::find_if(timings.rbegin(), timings.rend(),
                                    [&](const Timing& t) { return t.called <= begun; });
    const double calls = double(first - timings.rbegin()) + 1;
    double heard = 0;
    for (const Sound& piece : pieces)
        heard += piece.Ms();
    EXPECT_GT(heard, (calls - 1) * 100 - 50) << calls << " cues from the first heard on";
    EXPECT_LT(heard, calls * 100 + 50) << calls << " cues from the first heard on";
}

TEST_F(PulseSound, AHungServerNeverHoldsTheGame) {
    SdlSoundPlayer player;
    player.Play("tone.wav", SoundMode::Async);
    // The server is stopped once the device has played a while: a device that has only taken
    // its first buffer is waited for as a slow one, not given up, and on a loaded machine a
    // fixed tenth of a second may end before the server has pulled more than that.
    for (int i = 0; i < 500 && player.CueSoundTaken() < milliseconds(100); ++i)
        std::this_thread::sleep_for(milliseconds(10));
    ASSERT_GE(player.CueSoundTaken(), milliseconds(100)) << m_server.Log();
    m_server.Freeze();
    std::vector<double> held;
    for (const Timing& t : PlayCues(player, 2000))
        held.push_back(t.Ms());

    m_server.Thaw();
    // One synchronous cue may wait until the device is seen to have stopped, a quarter of a
    // second (SoundPlayerTest.cpp holds the player to that exactly); none after it. The
    // bounds here, with room for a loaded machine, tell that wait from a game held until
    // the hold limit (two seconds), and a call that returns at once from one that waits
    // for the device.
    std::sort(held.begin(), held.end());
    std::string holds = "held (ms):";
    for (const double ms : held)
        holds += " " + std::to_string(int(ms));
    ASSERT_GE(held.size(), 2u) << holds;
    EXPECT_LT(held.back(), 1000.0) << holds;
    EXPECT_LT(held[held.size() - 2], 150.0) << holds;

    ASSERT_TRUE(m_recorder.Start());
    const auto back = Clock::now();
    PlayCues(player, 2500);
    EXPECT_FALSE(HeardSince(back, 3.0).empty()) << "no sound after the server woke up";
}
