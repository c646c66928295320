/*
 * Checks how cues are read from WAV files and converted for a device. Both tests write generated
 * files into a scratch working directory, since ReadCue is given bare names, and load SDL first,
 * as reading and conversion go through its function table. One follows a cue through ReadCue and
 * ConvertCue to its length; the other stops at whether ReadCue returns null.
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
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // The 300 ms tone keeps its 0.3 s, while the 200 s of the slow file are cut to 60.
    for (const auto& [name, seconds] : {std::pair{"cue.wav", 0.3}, {"slow.wav", 60.0}}) {
        SCOPED_TRACE(name);
        const auto read = ReadCue(*sdl, name);
        ASSERT_NE(read, nullptr);
        const auto cue = ConvertCue(*sdl, *read, device);
        ASSERT_NE(cue, nullptr);
        EXPECT_NEAR(std::chrono::duration<double>(cue->Length()).count(), seconds, 0.01);
    }
}

TEST(SoundCue, ACueTooBigOrClaimingTooMuchIsRefusedUnread) {
    ScratchWorkingDirectory dir;
    ASSERT_TRUE(dir.Entered());
    const SdlApi* sdl = LoadSdl();
    ASSERT_NE(sdl, nullptr);
    // Writes the value over four bytes, lowest first as WAV stores its lengths, in a copy, so the
    // tone stays intact for the other cases.
    const auto put = [](QByteArray bytes, int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((value >> (8 * i)) & 0xff);
        return bytes;
    };
    const QByteArray tone = ToneWav(300);
    // The data chunk's length stands at byte 40 of the file, after a format chunk at 12.
    QByteArray listFirst = tone.left(12) + QByteArray("LIST") + QByteArray(4, '\0') + tone.mid(12);
    struct Case {
        const char* name;
        QByteArray bytes;
        qint64 size; // grown to this with a hole, when more than the bytes
        bool read;
    };
    // The unaltered tone must be read, which ties each refusal to the one thing changed in that
    // case: the file's real size or a chunk's claimed length.
    const Case cases[] = {
        {"tone.wav", tone, 0, true},
        {"sparse.wav", tone, (qint64(1) << 30), false},
        {"just-over.wav", tone, MaxCueFileBytes + 1, false},
        {"claims-data.wav", put(tone, 40, 0x40000000), 0, false},
        {"claims-list.wav", put(listFirst, 16, 0x7ffffff0), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(c.name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        if (c.size > 0) {
            ASSERT_TRUE(file.resize(c.size));
        }
        // The file object is still alive here, so closing it puts its buffered bytes on disk
        // before ReadCue opens the same name.
        file.close();
        EXPECT_EQ(ReadCue(*sdl, c.name) != nullptr, c.read);
    }
}
