/*
 * Writes two tone files to a scratch directory, reads and converts each for a 44.1 kHz stereo
 * device, and checks that only the one over a minute is shortened.
 */
#include "sound/Cue.h"
#include "sound/PcmWav.h"
#include "support/WorkingDirectory.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <utility>

TEST(SoundCue, ACueKeepsItsLengthUpToAMinute) {
    ScratchWorkingDirectory dir;
    ASSERT_TRUE(dir.Entered());
    const SdlApi* sdl = LoadSdl();
    ASSERT_NE(sdl, nullptr);
    const DeviceFormat device{.freq = 44100, .format = AUDIO_S16SYS, .channels = 2};
    // The second claims one frame a second: its 200 frames would last 200 s, and a file
    // of 38 kB like it ten hours.
    for (const auto& [name, bytes] :
         {std::pair{"cue.wav", ToneWav(300)}, {"slow.wav", ToneWav(200'000, 1)}}) {
        // Leaving the loop body closes the file, so its buffered bytes are on disk before ReadCue
        // opens it.
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    for (const auto& [name, seconds] : {std::pair{"cue.wav", 0.3}, {"slow.wav", 60.0}}) {
        SCOPED_TRACE(name);
        const auto read = ReadCue(*sdl, name);
        ASSERT_NE(read, nullptr);
        const auto cue = ConvertCue(*sdl, *read, device);
        ASSERT_NE(cue, nullptr);
        // The 22050 * 300 / 1000 = 6615 mono frames must still last 0.3 s after resampling, within
        // 10 ms.
        EXPECT_NEAR(std::chrono::duration<double>(cue->Length()).count(), seconds, 0.01);
    }
}
