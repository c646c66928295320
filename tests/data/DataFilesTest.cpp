// The data files the build puts beside the game: five short, distinct cues the platform can
// play, and a help text in code page 936 with CR LF line ends.
#include "core/GameFiles.h"
#include "files/Gbk.h"

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QString>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdint>

namespace {
QByteArray ReadRunFile(const char* name) {
    QFile file(QStringLiteral(PELMORA_RUN_DIR "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

std::uint32_t Le32(const QByteArray& bytes, int at) {
    return qFromLittleEndian<std::uint32_t>(bytes.constData() + at);
}

std::uint16_t Le16(const QByteArray& bytes, int at) {
    return qFromLittleEndian<std::uint16_t>(bytes.constData() + at);
}

// Length in seconds of a plain PCM WAV file, or -1 when it is not one.
double WavSeconds(const QByteArray& wav) {
    if (wav.size() < 44 || !wav.startsWith("RIFF") || wav.mid(8, 8) != "WAVEfmt ")
        return -1;
    const int channels = Le16(wav, 22);
    const std::uint32_t rate = Le32(wav, 24);
    const int bits = Le16(wav, 34);
    if (Le16(wav, 20) != 1 || channels < 1 || rate == 0 || bits % 8 != 0 ||
        wav.mid(36, 4) != "data")
        return -1;
    const std::uint32_t bytes = Le32(wav, 40);
    if (bytes > static_cast<std::uint32_t>(wav.size() - 44))
        return -1;
    return double(bytes) / (double(rate) * channels * bits / 8);
}
} // namespace

TEST(DataFiles, CuesAreShortDistinctPcmSounds) {
    struct Cue {
        const char* name;
        double longest; // seconds
    };
    // The row cue holds the game once per row and the four-row cue once per such lock.
    const Cue cues[] = {{.name = GameFiles::RowCue, .longest = 0.25},
                        {.name = GameFiles::FourRowCue, .longest = 1.0},
                        {.name = GameFiles::SpeedCue, .longest = 1.0},
                        {.name = GameFiles::GapCue, .longest = 1.0},
                        {.name = GameFiles::CleanLandingCue, .longest = 1.0}};
    QSet<QByteArray> seen;
    for (const Cue& cue : cues) {
        SCOPED_TRACE(cue.name);
        const QByteArray wav = ReadRunFile(cue.name);
        const double seconds = WavSeconds(wav);
        EXPECT_GT(seconds, 0.05);
        EXPECT_LT(seconds, cue.longest);
        seen.insert(wav);
    }
    EXPECT_EQ(seen.size(), 5) << "every cue sounds different";
}

TEST(DataFiles, HelpTextIsChineseInCodePage936WithCrLf) {
    const QByteArray help = ReadRunFile(GameFiles::Help);
    ASSERT_FALSE(help.isEmpty());
    EXPECT_TRUE(help.endsWith("\r\n"));
    for (qsizetype i = 0; i < help.size(); ++i) {
        if (help.at(i) == '\n') {
            EXPECT_TRUE(i > 0 && help.at(i - 1) == '\r') << "a bare LF at byte " << i;
        }
        if (help.at(i) == '\r') {
            EXPECT_TRUE(i + 1 < help.size() && help.at(i + 1) == '\n') << "a bare CR at byte " << i;
        }
    }
    const QString text = DecodeGbk(help);
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
    EXPECT_TRUE(text.contains(QStringLiteral("游戏")));
    EXPECT_EQ(EncodeGbk(text), help) << "the file is exactly its code page 936 form";
}
