#include "scores/ScoresSupport.h"

#include "files/Dates.h"
#include "scores/HighScores.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

QByteArray Bytes(const RecordFile::Record& record) {
    return QByteArray(reinterpret_cast<const char*>(record.data()), RecordFile::RecordLength);
}

RecordFile::Record ToRecord(const QByteArray& bytes) {
    RecordFile::Record record{};
    std::memcpy(record.data(), bytes.constData(), std::min<qsizetype>(bytes.size(), 50));
    return record;
}

} // namespace

TEST(ScoresRecord, EncodesTheFileLayout) {
    PhbRecord record;
    record.Name = PhbName(QStringLiteral("匿名"));
    record.Lines = -7;
    record.Score = 2147483647;
    record.Date = 45123;
    EXPECT_EQ(Bytes(EncodePhbRecord(record)).toHex(' '),
              RawRecord(IconvGbk(QStringLiteral("匿名")), -7, 2147483647, 45123).toHex(' '));
    EXPECT_EQ(Bytes(EncodePhbRecord(record)).left(10).toHex(), "c4e4c3fb202020202020");
}

TEST(ScoresRecord, DecodesWhatAnotherWriterStored) {
    const PhbRecord record = DecodePhbRecord(
        ToRecord(RawRecord(IconvGbk(QStringLiteral("张三")), 12, 3400, 44000.0, '\x5a')));
    EXPECT_EQ(record.Name, QStringLiteral("张三        "));
    EXPECT_EQ(record.Lines, 12);
    EXPECT_EQ(record.Score, 3400);
    EXPECT_EQ(record.Date, 44000.0);
}

// Typed name, the characters kept in memory, and what the file must hold (checked with
// iconv on the kept text).
TEST(ScoresRecord, NamesAreCutAtWholeCharacters) {
    struct Case {
        QString typed;
        QString kept;
    };
    const Case cases[] = {
        {.typed = QStringLiteral("匿名"), .kept = QStringLiteral("匿名")},
        {.typed = QStringLiteral("ABCDEFGHIJKL"), .kept = QStringLiteral("ABCDEFGHIJ")},
        {.typed = QStringLiteral("一二三四五六"), .kept = QStringLiteral("一二三四五")},
        // 1 + 2 × 5 bytes do not fit: the fifth character goes, leaving 9 bytes.
        {.typed = QStringLiteral("a一二三四五"), .kept = QStringLiteral("a一二三四")},
        {.typed = QString(), .kept = QString()},
        {.typed = QStringLiteral("  x "), .kept = QStringLiteral("  x ")},
        // Characters code page 936 lacks, also outside the basic plane, become one "?".
        {.typed = QStringLiteral("x\U0001F600y\u05D0"), .kept = QStringLiteral("x?y?")},
        // Inside a name the zero-width no-break space is no byte-order mark but a character
        // the code page lacks.
        {.typed = QStringLiteral("a\uFEFFb"), .kept = QStringLiteral("a?b")},
        {.typed = QStringLiteral("ab\xD800"
                                 "cd"),
         .kept = QStringLiteral("ab?cd")},
        // A NUL is stored as the space that a zero byte reads back as (found by fuzzing).
        {.typed = QString(QChar(0)) + QStringLiteral("a") + QChar(0),
         .kept = QStringLiteral(" a ")},
        // Pasted control characters would show as boxes, and a line break would hide the
        // rest of the name in the ranking: they are kept as spaces.
        {.typed = QStringLiteral("A\x01"
                                 "B\x1b"
                                 "C\x7f"),
         .kept = QStringLiteral("A B C ")},
        {.typed = QStringLiteral("x\r\ny\tz"), .kept = QStringLiteral("x  y z")},
        {.typed = QStringLiteral("\u0085名\u009f"), .kept = QStringLiteral(" 名 ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QString name = PhbName(c.typed);
        EXPECT_EQ(name, c.kept.leftJustified(10, QLatin1Char(' ')));
        PhbRecord record;
        record.Name = name;
        const QByteArray field = Bytes(EncodePhbRecord(record)).left(10);
        EXPECT_EQ(field.toHex(' '), IconvGbk(c.kept).leftJustified(10, ' ').toHex(' '));
        // What the file holds reads back as the name in memory.
        EXPECT_EQ(DecodePhbRecord(EncodePhbRecord(record)).Name, name);
    }
}

TEST(ScoresRecord, AnyNameBytesDecodeToTenCharacters) {
    struct Case {
        QByteArray field;
        QString expected; // empty: only the length is checked
    };
    const Case cases[] = {
        {.field = QByteArray(10, '\0'), .expected = QStringLiteral("          ")},
        {.field = QByteArray("AB\0\0\0\0\0\0\0\0", 10), .expected = QStringLiteral("AB        ")},
        {.field = QByteArray("A\0B\0\0\0\0\0\0\0", 10), .expected = QStringLiteral("A B       ")},
        {.field = QByteArray(10, '\xff'), .expected = QString()},
        // A lead byte cut off by the end of the field.
        {.field = QByteArray("ABCDEFGHI\x81", 10), .expected = QString()},
        {.field = QByteArray("\x81\x20\xa1\x7f\x80\xfe\x01\x02\x1b\x0d", 10),
         .expected = QString()},
        // Control bytes that another program stored read as the spaces the game stores.
        {.field = QByteArray("A\x01\x0d\x0a"
                             "B\x1b\x7f\x09"
                             "CD",
                             10),
         .expected = QStringLiteral("A   B   CD")},
        {.field = QByteArray("\xc4\xe4\x0a\xc3\xfb     ", 10),
         .expected = QStringLiteral("匿 名").leftJustified(10, QLatin1Char(' '))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.toHex(' ').toStdString());
        QByteArray raw = EmptyRaw();
        raw.replace(0, 10, c.field);
        const PhbRecord record = DecodePhbRecord(ToRecord(raw));
        EXPECT_EQ(record.Name.size(), 10);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(record.Name, c.expected);
        }
    }
    QByteArray cut = EmptyRaw();
    cut.replace(0, 10, QByteArray("ABCDEFGHI\x81", 10));
    EXPECT_TRUE(DecodePhbRecord(ToRecord(cut)).Name.startsWith(QStringLiteral("ABCDEFGHI")));
}

TEST(ScoresRecord, DateTextIsEmptyUnlessTheNumberIsADay) {
    // The short date form belongs to the platform; the day is counted here.
    const auto shortDate = [](int y, int m, int d) {
        return ShortDateText(static_cast<int>(QDate(1899, 12, 30).daysTo(QDate(y, m, d))));
    };
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double date;
        QString text;
    };
    const Case cases[] = {
        {.date = 0.0, .text = QString()},
        {.date = -0.0, .text = QString()},
        {.date = 0.5, .text = QString()},
        {.date = std::numeric_limits<double>::denorm_min(), .text = QString()},
        {.date = std::nan(""), .text = QString()},
        {.date = -std::nan("1"), .text = QString()},
        {.date = inf, .text = QString()},
        {.date = -inf, .text = QString()},
        {.date = 1e300, .text = QString()},
        {.date = -1e300, .text = QString()},
        {.date = 2147483648.0, .text = QString()},
        {.date = 2958466.0, .text = QString()},
        {.date = -657435.0, .text = QString()},
        {.date = 45000.0, .text = shortDate(2023, 3, 15)},
        {.date = 45000.75, .text = shortDate(2023, 3, 15)},
        {.date = 1.0, .text = shortDate(1899, 12, 31)},
        {.date = -1.5, .text = shortDate(1899, 12, 29)},
        {.date = 2958465.0, .text = shortDate(9999, 12, 31)},
        {.date = -657434.0, .text = shortDate(100, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(PhbDateText(c.date), c.text);
    }
}

TEST(ScoresRecord, BlankPlaceIsAnonymousWithTodaysDate) {
    const PhbRecord blank = BlankPhbRecord();
    EXPECT_EQ(Bytes(EncodePhbRecord(blank)).toHex(' '),
              RawRecord(IconvGbk(QStringLiteral("匿名")), 0, 0, TodayAsStored()).toHex(' '));
}
