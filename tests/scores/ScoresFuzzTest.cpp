/*
 * Feeds seeded pseudo-random files through decoding, display and saving of the score table, and
 * checks the results against values read straight from the raw bytes. A generator yields a file, a
 * helper cuts it into 50-byte places, and the tests compare what the game code makes of each
 * place. One test stays in memory, the other two go through a real file in the fixture's folder.
 * Seeds are fixed, so a failing file number fails again on the next run.
 */
#include "scores/ScoresSupport.h"

#include "scores/HighScores.h"
#include "ui/ranking/FrmPhb.h"

#include <QLabel>
#include <QtEndian>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Random files of 0..400 bytes: plain noise, bytes from the ranges code page 936 uses (so that
// the decoder meets lead bytes, trail bytes and broken pairs), and dates from the corners of
// the double type.
class RandomFiles {
public:
    explicit RandomFiles(std::uint64_t seed) : m_rng(seed) {}

    QByteArray Next() {
        // Lengths cover an empty file, one that ends inside a record, and one with bytes after the
        // fifth place (250 and up).
        const int length = int(m_rng() % 401);
        QByteArray bytes(length, '\0');
        const int style = int(m_rng() % 4);
        for (char& b : bytes)
            b = char(style == 1 ? Pick({0x81, 0xfe, 0x40, 0x7e, 0xa1, 0x20, 0x00, 0xff})
                                : m_rng() & 0xff);
        // A record's date starts at its byte 18. The bound keeps the 8 bytes inside the file: with
        // 80 bytes, offsets 18 and 68 qualify and 118 ends the loop.
        for (int offset = 18; offset + 8 <= length; offset += 50) {
            if (m_rng() % 3 == 0) {
                const double date = Special();
                std::memcpy(bytes.data() + offset, &date, 8);
            }
        }
        return bytes;
    }

private:
    int Pick(std::initializer_list<int> values) {
        if (m_rng() % 4 == 0)
            return int(m_rng() & 0xff);
        return *(values.begin() + m_rng() % values.size());
    }
    double Special() {
        // The pairs around 2958466 and -657435 sit on both sides of the limits that CheckPlace
        // tests.
        const double table[] = {
            std::numeric_limits<double>::quiet_NaN(),
            -std::numeric_limits<double>::quiet_NaN(),
            std::bit_cast<double>(std::uint64_t(0x7ff0000000000001)),
            std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::max(),
            std::numeric_limits<double>::lowest(),
            std::numeric_limits<double>::denorm_min(),
            -0.0,
            0.5,
            2958465.999,
            2958466.0,
            -657434.5,
            -657435.0,
            2147483648.0,
            -2147483649.0,
            9.3e18,
            45000.0,
        };
        if (m_rng() % 4 == 0)
            return std::bit_cast<double>(std::uint64_t(m_rng()));
        return table[m_rng() % std::size(table)];
    }

    // Every draw advances this one state, so an added or reordered draw changes all later files of
    // a seed.
    std::mt19937_64 m_rng;
};

// A place that the file doesn't hold whole reads as zeros: 120 bytes give places 0 and 1, and
// zeros for 2 to 4.
RecordFile::Record Place(const QByteArray& file, int place) {
    RecordFile::Record record{};
    const qsizetype offset = qsizetype(place) * 50;
    if (offset + 50 <= file.size())
        std::memcpy(record.data(), file.constData() + offset, 50);
    return record;
}

// The ASSERT macros only return from this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE
// to stop as well.
void CheckPlace(const RecordFile::Record& bytes) {
    const PhbRecord record = DecodePhbRecord(bytes);
    const PhbRowText text = RowText(record);
    ASSERT_EQ(record.Name.size(), 10);
    ASSERT_EQ(text.Name, record.Name);
    ASSERT_EQ(text.Lines, QString::number(qFromLittleEndian<qint32>(bytes.data() + 10)));
    ASSERT_EQ(text.Score, QString::number(qFromLittleEndian<qint32>(bytes.data() + 14)));
    const double date = std::bit_cast<double>(qFromLittleEndian<quint64>(bytes.data() + 18));
    // Compared as bits, because a NaN never equals itself and -0.0 equals 0.0.
    ASSERT_EQ(std::bit_cast<quint64>(record.Date), std::bit_cast<quint64>(date));
    const bool day = std::isfinite(date) && std::abs(date) >= 1 && date > -657435 && date < 2958466;
    ASSERT_EQ(text.Date.isEmpty(), !day) << date;

    // Writing the record back keeps its numbers bit for bit and gives a name that reads
    // as ten characters again.
    const RecordFile::Record again = EncodePhbRecord(record);
    // These 16 bytes are lines, score and date. The name is left out, since broken byte pairs need
    // not come back the same.
    ASSERT_EQ(std::memcmp(again.data() + 10, bytes.data() + 10, 16), 0);
    for (int k = 26; k < 50; ++k)
        ASSERT_EQ(again[k], 0);
    ASSERT_EQ(DecodePhbRecord(again).Name.size(), 10);
}

class ScoresFuzz : public ScoresDirTest {};

} // namespace

TEST(ScoresFuzzMemory, HundredThousandRandomFilesDecode) {
    RandomFiles files(0x5eed0001);
    for (int n = 0; n < 100000; ++n) {
        const QByteArray file = files.Next();
        for (int place = 0; place < PlaceCount; ++place) {
            ASSERT_NO_FATAL_FAILURE(CheckPlace(Place(file, place)))
                << "file " << n << ": " << file.toHex().toStdString();
        }
    }
}

TEST_F(ScoresFuzz, RandomFilesOnDiskShowInTheWindow) {
    RandomFiles files(0x5eed0002);
    for (int n = 0; n < 300; ++n) {
        const QByteArray file = files.Next();
        // The file must be there before the window is built, as the labels are read right after
        // construction.
        WriteFile(file);
        FrmPhb window;
        for (int place = 0; place < PlaceCount; ++place) {
            const PhbRowText text = RowText(DecodePhbRecord(Place(file, place)));
            const QString i = QString::number(place);
            ASSERT_EQ(window.findChild<QLabel*>("LabName_" + i)->text(), text.Name);
            ASSERT_EQ(window.findChild<QLabel*>("LabScore_" + i)->text(), text.Score);
            ASSERT_EQ(window.findChild<QLabel*>("LabLine_" + i)->text(), text.Lines);
            ASSERT_EQ(window.findChild<QLabel*>("LabDate_" + i)->text(), text.Date);
        }
        ASSERT_EQ(ReadFile(), file);
    }
}

// Entries into random files: the first five places come out as the old ones with the new
// result inserted above the first lower score, and nothing after them changes.
TEST_F(ScoresFuzz, RandomFilesTakeEntriesSafely) {
    RandomFiles files(0x5eed0003);
    // A generator apart from the files' own, so drawing scores doesn't alter the sequence of
    // files.
    std::mt19937 rng(7);
    const QByteArray name = IconvGbk(QStringLiteral("名字Name"));
    for (int n = 0; n < 2000; ++n) {
        const QByteArray file = files.Next();
        WriteFile(file);
        std::int32_t score = std::int32_t(rng());
        if (rng() % 2 && file.size() >= 50) // often a score that ties a stored one
            score = qFromLittleEndian<qint32>(file.constData() + 14);

        int asked = 0;
        SaveRecord(3, score, [&](const QString&, const QString&, const QString&) {
            ++asked;
            return QStringLiteral("名字Name");
        });

        int at = -1;
        // Missing places count as score 0, so an empty file takes a 5 at place 0 but a -5 nowhere.
        // A tie isn't lower and goes further down.
        for (int place = 0; place < PlaceCount && at < 0; ++place) {
            if (qFromLittleEndian<qint32>(Place(file, place).data() + 14) < score)
                at = place;
        }
        const QByteArray after = ReadFile();
        if (at < 0) {
            ASSERT_EQ(asked, 0);
            ASSERT_EQ(after, file);
            continue;
        }
        ASSERT_EQ(asked, 1);
        // A short file grows to five whole records; a longer one keeps its length.
        ASSERT_EQ(after.size(), std::max<qsizetype>(file.size(), 250));
        ASSERT_EQ(after.mid(250), file.mid(250));
        for (int place = 0; place < PlaceCount; ++place) {
            const QByteArray got = after.mid(place * 50, 50);
            if (place == at) {
                ASSERT_EQ(got, RawRecord(name, 3, score, TodayAsStored()));
                continue;
            }
            // With the entry at place 2, places 3 and 4 hold the old 2 and 3, and the old 4 drops
            // out.
            const RecordFile::Record old = Place(file, place < at ? place : place - 1);
            ASSERT_EQ(got, QByteArray(reinterpret_cast<const char*>(old.data()), 50)) << place;
        }
    }
}
