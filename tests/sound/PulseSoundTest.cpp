// The real player on a real sound server: a private PulseAudio daemon with a null sink,
// whose monitor is recorded and examined.
#include "sound/Sound.h"
#include "support/PulseRig.h"
#include "support/WorkingDirectory.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace pulse_rig;
using std::chrono::milliseconds;

namespace {
// The limits a cue keeps on a real server: its first sample out this soon after the call,
// and a synchronous call back no earlier than its last sample and no later than this.
constexpr double StartLimitMs = 25.0;
constexpr double EndLimitMs = 15.0;

struct Timing {
    Clock::time_point called;
    Clock::time_point returned;
    double Ms() const { return MsBetween(called, returned); }
};

class PulseSound : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.Entered());
        ASSERT_TRUE(m_server.Start()) << "the PulseAudio daemon did not start:\n" << m_server.Log();
        m_server.UseFromThisProcess();
        ASSERT_TRUE(m_recorder.Start()) << "parec recorded nothing:\n" << m_server.Log();
        Write("tone.wav", SquareWav(250));
        Write("short.wav", SquareWav(100));
    }
    void TearDown() override { m_recorder.Stop(); }

    static void Write(const QString& name, const std::vector<char>& bytes) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    }

    static Timing Timed(SoundPlayer& player, const QString& name, SoundMode mode) {
        Timing t;
        t.called = Clock::now();
        player.Play(name.toStdString(), mode);
        t.returned = Clock::now();
        return t;
    }

    // The sounds recorded so far, after the sink has had time to render the last one. Cues
    // far apart may be told with a wider bridge, over a dropout of a loaded machine.
    std::vector<Sound> Heard(double bridgeMs = 5.0) {
        std::this_thread::sleep_for(milliseconds(150));
        return FindSounds(m_recorder.Samples(), 100, bridgeMs);
    }

    // Sounds of cues far apart that began at or after a moment.
    std::vector<Sound> HeardSince(Clock::time_point since) {
        std::vector<Sound> after;
        for (const Sound& sound : Heard(20.0)) {
            if (m_recorder.TimeOf(sound.begin) >= since)
                after.push_back(sound);
        }
        return after;
    }

    // How the sound of a synchronous call lay against the call, in milliseconds: from the
    // call to the first sample, and from the last sample to the return.
    std::pair<double, double> Against(const Timing& t, const Sound& sound) const {
        return {MsBetween(t.called, m_recorder.TimeOf(sound.begin)),
                MsBetween(m_recorder.TimeOf(sound.end), t.returned)};
    }

    void ExpectOnTime(const Timing& t, const Sound& sound, const std::string& what) const {
        const auto [start, end] = Against(t, sound);
        EXPECT_GE(start, 0.0) << what;
        EXPECT_LE(start, StartLimitMs) << what;
        EXPECT_GE(end, 0.0) << what << ": the call returned before its sound had played";
        EXPECT_LE(end, EndLimitMs) << what;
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

    Server m_server;
    Recorder m_recorder{m_server};

private:
    ScratchWorkingDirectory m_dir;
};
} // namespace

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
    SdlSoundPlayer player;
    for (const auto& cue : cues) {
        player.Play(cue.name, cue.mode);
        if (cue.mode == SoundMode::Async)
            std::this_thread::sleep_for(milliseconds(int(WavMs(cue.name)) + 100));
    }
    const std::vector<Sound> sounds = Heard();
    ASSERT_EQ(sounds.size(), std::size(cues)) << Describe(sounds);
    for (size_t i = 0; i < sounds.size(); ++i)
        EXPECT_NEAR(sounds[i].Ms(), lengths[i], lengths[i] / 10) << cues[i].name;
}

TEST_F(PulseSound, SyncCueStartsPromptlyAndEndsWhenItHasPlayed) {
    SdlSoundPlayer player;
    player.Prepare({"tone.wav"});
    std::this_thread::sleep_for(milliseconds(300));
    std::vector<Timing> timings;
    for (int i = 0; i < 10; ++i) {
        timings.push_back(Timed(player, "tone.wav", SoundMode::Sync));
        // Calls fall at every point of the device's buffer cycle.
        std::this_thread::sleep_for(milliseconds(60 + 17 * i));
    }
    const std::vector<Sound> sounds = Heard();
    ASSERT_EQ(sounds.size(), timings.size()) << Describe(sounds);
    for (size_t i = 0; i < sounds.size(); ++i) {
        EXPECT_NEAR(sounds[i].Ms(), 250.0, 2.0) << i;
        ExpectOnTime(timings[i], sounds[i], "cue " + std::to_string(i));
    }
}

TEST_F(PulseSound, AfterAQuietSpellTheDeviceReopensAndTheCueEndsWhenItHasPlayed) {
    // A dropout of a loaded machine (a stream just opened is the likeliest to have one)
    // moves the sound's end by as much, which no player can foresee; such a round does not
    // count and is played again, and a round without one keeps every limit.
    constexpr int Rounds = 3;
    std::string spoiled;
    for (int round = 0; round < Rounds; ++round) {
        const auto since = Clock::now();
        SdlSoundPlayer player;
        player.SetCloseDelay(100);
        const Timing first = Timed(player, "short.wav", SoundMode::Sync);
        const auto closed = Clock::now() + milliseconds(2000);
        while (player.IsDeviceOpen() && Clock::now() < closed)
            std::this_thread::sleep_for(milliseconds(5));
        ASSERT_FALSE(player.IsDeviceOpen());
        const Timing second = Timed(player, "short.wav", SoundMode::Sync);
        const std::vector<Sound> sounds = HeardSince(since);
        ASSERT_EQ(sounds.size(), 2u) << Describe(sounds);
        if (std::any_of(sounds.begin(), sounds.end(),
                        [](const Sound& sound) { return sound.LongestGapMs() > 2.0; })) {
            spoiled += "\nround " + std::to_string(round) + " " + Describe(sounds);
            continue;
        }
        // Opening the device comes first, so only the end is held to its limit.
        for (const auto& [timing, sound] : {std::pair{first, sounds[0]}, {second, sounds[1]}}) {
            EXPECT_NEAR(sound.Ms(), 100.0, 2.0);
            const double end = Against(timing, sound).second;
            EXPECT_GE(end, 0.0);
            EXPECT_LE(end, EndLimitMs);
        }
        if (!spoiled.empty())
            std::printf("played again after a dropout:%s\n", spoiled.c_str());
        return;
    }
    FAIL() << "a dropout in every round:" << spoiled;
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
    for (const Timing& t : PlayCues(player, 2000))
        EXPECT_LT(t.Ms(), 300.0) << "a cue held the game without a server";

    ASSERT_TRUE(m_server.Start()) << m_server.Log();
    ASSERT_TRUE(m_recorder.Start());
    const auto back = Clock::now();
    const std::vector<Timing> timings = PlayCues(player, 3000);
    const std::vector<Sound> sounds = HeardSince(back);
    ASSERT_FALSE(sounds.empty()) << "no sound after the server came back";
    SCOPED_TRACE(Describe(sounds));
    EXPECT_LT(MsBetween(back, m_recorder.TimeOf(sounds.front().begin)), 1500.0);
    // From the first cue heard on, every cue is heard.
    const auto begun = m_recorder.TimeOf(sounds.front().begin);
    const auto first = std::find_if(timings.rbegin(), timings.rend(),
                                    [&](const Timing& t) { return t.called <= begun; });
    EXPECT_EQ(sounds.size(), size_t(first - timings.rbegin()) + 1);
}

TEST_F(PulseSound, AHungServerNeverHoldsTheGame) {
    SdlSoundPlayer player;
    player.Play("tone.wav", SoundMode::Async);
    std::this_thread::sleep_for(milliseconds(100));
    m_server.Freeze();
    std::vector<double> held;
    for (const Timing& t : PlayCues(player, 2000))
        held.push_back(t.Ms());

    m_server.Thaw();
    // One synchronous cue may wait until the device is seen to have stopped; none after it.
    std::sort(held.begin(), held.end());
    EXPECT_LT(held.back(), 400.0);
    EXPECT_LT(held[held.size() - 2], 50.0);

    ASSERT_TRUE(m_recorder.Start());
    const auto back = Clock::now();
    PlayCues(player, 2500);
    EXPECT_FALSE(HeardSince(back).empty()) << "no sound after the server woke up";
}
