#include "scores/HighScores.h"

#include "platform/Dates.h"
#include "platform/Gbk.h"

#include <QtEndian>

#include <bit>
#include <cmath>
#include <vector>

namespace {

constexpr int LinesOffset = 10;
constexpr int ScoreOffset = 14;
constexpr int DateOffset = 18;

// OLE Automation dates run from 1 January 100 to 31 December 9999.
constexpr double FirstDay = -657434;
constexpr double LastDay = 2958465;

// Walks the name one character at a time and keeps what fits in 10 bytes: bytes receives the
// code page 936 form, the result the characters (with "?" for any the code page lacks).
QString CutName(const QString& text, QByteArray& bytes) {
    QString kept;
    bytes.clear();
    ForEachGbkCharacter(text, [&](QStringView one, const QByteArray& encoded) {
        if (bytes.size() + encoded.size() > NameLength)
            return false;
        bytes.append(encoded);
        kept.append(encoded == "?" ? QStringView(u"?") : one);
        return true;
    });
    return kept;
}

// The numbers of a record are little-endian, as the file has always held them.
void PutInt32(RecordFile::Record& bytes, int offset, std::int32_t value) {
    qToLittleEndian(value, bytes.data() + offset);
}

std::int32_t GetInt32(const RecordFile::Record& bytes, int offset) {
    return qFromLittleEndian<std::int32_t>(bytes.data() + offset);
}

std::int32_t StoredScore(const RecordFile::Record& bytes) {
    return GetInt32(bytes, ScoreOffset);
}

QString PaddedName(QString name) {
    if (name.size() > NameLength)
        name.truncate(name.at(NameLength - 1).isHighSurrogate() ? NameLength - 1 : NameLength);
    return name.leftJustified(NameLength, QLatin1Char(' '));
}

} // namespace

QString PhbName(const QString& text) {
    QByteArray bytes;
    return CutName(text, bytes).leftJustified(NameLength, QLatin1Char(' '));
}

RecordFile::Record EncodePhbRecord(const PhbRecord& record) {
    RecordFile::Record bytes{};
    QByteArray name;
    CutName(record.Name, name);
    name = name.leftJustified(NameLength, ' ');
    for (int k = 0; k < NameLength; ++k)
        bytes[k] = static_cast<std::uint8_t>(name.at(k));
    PutInt32(bytes, LinesOffset, record.Lines);
    PutInt32(bytes, ScoreOffset, record.Score);
    qToLittleEndian(std::bit_cast<std::uint64_t>(record.Date), bytes.data() + DateOffset);
    return bytes;
}

PhbRecord DecodePhbRecord(const RecordFile::Record& bytes) {
    PhbRecord record;
    // Zero bytes are padding (an all-zero field is an empty name); 0 is never part of a
    // two-byte character, so turning them into spaces cannot split one.
    QByteArray name(reinterpret_cast<const char*>(bytes.data()), NameLength);
    name.replace('\0', ' ');
    record.Name = PaddedName(DecodeGbk(name));
    record.Lines = GetInt32(bytes, LinesOffset);
    record.Score = StoredScore(bytes);
    record.Date =
        std::bit_cast<double>(qFromLittleEndian<std::uint64_t>(bytes.data() + DateOffset));
    return record;
}

PhbRecord BlankPhbRecord() {
    PhbRecord record;
    record.Name = PhbName(QStringLiteral("匿名"));
    record.Date = TodayDayNumber();
    return record;
}

PhbTable ReadPhbTable() {
    PhbTable table;
    RecordFile file;
    file.Open(RecordFileName);
    for (int place = 1; place <= PlaceCount; ++place) {
        RecordFile::Record bytes;
        file.Read(place, bytes); // a failed read leaves the empty record
        table[place - 1] = DecodePhbRecord(bytes);
    }
    file.Close();
    return table;
}

QString PhbDateText(double date) {
    if (!std::isfinite(date))
        return QString();
    // The whole part is the day; a fraction would be the time of day, which is not shown.
    const double day = std::trunc(date);
    if (day == 0 || day < FirstDay || day > LastDay)
        return QString();
    return ShortDateText(static_cast<int>(day));
}

PhbRowText RowText(const PhbRecord& record) {
    return {record.Name, QString::number(record.Score), QString::number(record.Lines),
            PhbDateText(record.Date)};
}

void SaveRecord(std::int32_t lineCount, std::int32_t score, const NamePrompt& askName) {
    PhbRecord entry;
    entry.Lines = lineCount;
    entry.Score = score;
    entry.Date = TodayDayNumber();

    RecordFile file;
    file.Open(RecordFileName);
    // A table that cannot be written back stays as it is; asking for a name would be for
    // nothing. The same goes for places that cannot be read: they might be overwritten.
    std::array<RecordFile::Record, PlaceCount> places;
    bool readable = file.IsWritable();
    for (int i = 0; readable && i < PlaceCount; ++i)
        readable = file.Read(i + 1, places[i]);
    if (!readable) {
        file.Close();
        return;
    }

    for (int i = 0; i < PlaceCount; ++i) {
        if (!(StoredScore(places[i]) < score))
            continue;
        const QString typed =
            askName
                ? askName(QStringLiteral("恭喜您!\r\n您已经闯入我们的龙虎榜\r\n请输入您的尊姓大名"),
                          QStringLiteral("恭喜恭喜"), QStringLiteral("匿名"))
                : QString();
        entry.Name = PhbName(typed);
        // The new place and the lower places moved down by one go out in one write, so that
        // a failure cannot leave the table half moved. The moved places keep their bytes.
        std::vector<RecordFile::Record> changed{EncodePhbRecord(entry)};
        for (int j = i; j < PlaceCount - 1; ++j)
            changed.push_back(places[j]);
        file.WriteRecords(i + 1, changed);
        break;
    }
    file.Close();
}
