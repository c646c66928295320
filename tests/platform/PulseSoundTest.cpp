// The real player on a real sound server: a private PulseAudio daemon with a null sink,
// whose monitor is recorded and examined.
#include "PulseRig.h"
#include "platform/Sound.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace pulse_rig;

namespace {
// The moments just before and just after one Play call, on the clock that the recording's sample
// times are compared with.
struct Timing {
    Clock::time_point called;
    Clock::time_point returned;
};

class PulseSound : public ::testing::Test {
protected:
    // The order matters: the server must run before this process is pointed at it and before the
    // recorder starts. Players are made in the test bodies, after all of this.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        ASSERT_TRUE(m_server.Start()) << "the PulseAudio daemon did not start:\n" << m_server.Log();
        m_server.UseFromThisProcess();
        ASSERT_TRUE(m_recorder.Start()) << "parec recorded nothing:\n" << m_server.Log();
    }
    void TearDown() override {
        m_recorder.Stop();
        QDir::setCurrent(m_previous);
    }

    static void Write(const QString& name, const std::vector<char>& bytes) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    }

    static Timing Timed(SoundPlayer& player, const QString& name, SoundMode mode) {
        Timing t;
        t.called = Clock::now();
        player.Play(name, mode);
        t.returned = Clock::now();
        return t;
    }

    // The sounds recorded so far, after the sink has had time to render the last one.
    std::vector<Sound> Heard() {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return FindSounds(m_recorder.Samples());
    }

    Server m_server;
    // Built from m_server, so it must stay declared after it: members are constructed in this
    // order and destroyed in reverse.
    Recorder m_recorder{m_server};

private:
    QTemporaryDir m_dir;
    QString m_previous;
};
} // namespace

TEST_F(PulseSound, SyncCueStartsPromptlyAndEndsWhenItHasPlayed) {
    Write("tone.wav", SquareWav(250));
    SdlSoundPlayer player;
    player.Prepare({"tone.wav"});
    // Leaves time for work that Prepare may still have going, so that it does not count towards
    // the first cue's latency.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<Timing> timings;
    for (int i = 0; i < 10; ++i) {
        timings.push_back(Timed(player, "tone.wav", SoundMode::Sync));
        // The pauses grow from 60 to 213 ms. They keep silence between the cues, so each is found
        // as a sound of its own, and they vary where a call falls in the server's rendering cycle.
        std::this_thread::sleep_for(std::chrono::milliseconds(60 + 17 * i));
    }
    const std::vector<Sound> sounds = Heard();
    // Sounds and calls are paired by index below, so a lost or split sound must stop the test
    // here.
    ASSERT_EQ(sounds.size(), timings.size());
    for (size_t i = 0; i < sounds.size(); ++i) {
        const double latency = MsBetween(timings[i].called, m_recorder.TimeOf(sounds[i].begin));
        // Negative when Play returned before the last sample was heard, which would mean that Sync
        // did not wait for the end.
        const double late = MsBetween(m_recorder.TimeOf(sounds[i].end), timings[i].returned);
        std::printf("cue %zu: %.1f ms long, first sample %.1f ms after the call, wait ended "
                    "%.1f ms after the last\n",
                    i, sounds[i].Ms(), latency, late);
        EXPECT_NEAR(sounds[i].Ms(), 250.0, 5.0) << i;
        EXPECT_GE(latency, 0.0) << i;
        EXPECT_LE(latency, 25.0) << i;
        EXPECT_GE(late, 0.0) << i;
        EXPECT_LE(late, 15.0) << i;
    }
}
