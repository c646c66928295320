#include "scores/HighScores.h"

#include "files/Dates.h"
#include "files/Gbk.h"

#include <QtEndian>

#include <bit>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr int LinesOffset = 10;
constexpr int ScoreOffset = 14;
constexpr int DateOffset = 18;

// OLE Automation dates run from 1 January 100 to 31 December 9999.
constexpr double FirstDay = -657434;
constexpr double LastDay = 2958465;

bool IsControl(QStringView one) {
    return one.size() == 1 && one.at(0).category() == QChar::Other_Control;
}

// Walks the name one character at a time and keeps what fits in 10 bytes: bytes receives the
// code page 936 form, the result the characters (with "?" for any the code page lacks).
QString CutName(const QString& text, QByteArray& bytes) {
    QString kept;
    bytes.clear();
    ForEachGbkCharacter(text, [&](QStringView one, const QByteArray& encoded) {
        if (bytes.size() + encoded.size() > NameLength)
            return false;
        // A control character would show as a box, and a line break would hide the rest of
        // the name in the ranking: it is kept as a space, as a zero byte (padding in the
        // file) reads back too.
        if (IsControl(one)) {
            bytes.append(' ');
            kept.append(QLatin1Char(' '));
            return true;
        }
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
    // Zero bytes are padding (an all-zero field is an empty name), and other control bytes,
    // which the game stores as spaces, read as spaces too. No byte below 0x20 is part of a
    // two-byte character, so turning them into spaces cannot split one.
    QByteArray name(reinterpret_cast<const char*>(bytes.data()), NameLength);
    for (char& byte : name) {
        if ((byte >= 0 && byte < 0x20) || byte == 0x7f)
            byte = ' ';
    }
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

namespace {

// The first place that a new score beats, 0 when none: ties go against the new result.
int PlaceFor(std::int32_t score, const std::array<RecordFile::Record, PlaceCount>& places) {
    for (int i = 0; i < PlaceCount; ++i) {
        if (StoredScore(places[i]) < score)
            return i + 1;
    }
    return 0;
}

// How often a busy lock is tried again: soon enough that the result is written at once when
// the other program lets go, rare enough to cost nothing.
constexpr auto LockRetry = std::chrono::milliseconds(20);

// Takes the lock of the file, waiting while another copy holds it: for as long as it takes
// without a transaction, or until it is cancelled. False when the file is gone, or when the
// player stopped waiting (Busy).
bool TakeLock(RecordFile& file, FileTransaction* transaction) {
    RecordFile::LockState state = file.TryLock();
    if (state != RecordFile::LockState::Busy)
        return state == RecordFile::LockState::Locked;
    if (!transaction)
        return file.Lock();
    transaction->SetWaitsForLock(true);
    while (state == RecordFile::LockState::Busy && !transaction->Cancelled()) {
        std::this_thread::sleep_for(LockRetry);
        state = file.TryLock();
    }
    transaction->SetWaitsForLock(false);
    return state == RecordFile::LockState::Locked;
}

// Runs body as a transaction through wait, handing it the transaction to take the lock with
// (TakeLock); without a wait, at once and with none.
FileError RunTransaction(const std::function<FileError(FileTransaction*)>& body,
                         const LockWait& wait) {
    if (!wait)
        return body(nullptr);
    FileTransaction transaction([&body](FileTransaction& running) { return body(&running); });
    return wait(transaction);
}

bool ReadPlaces(RecordFile& file, std::array<RecordFile::Record, PlaceCount>& places) {
    for (int i = 0; i < PlaceCount; ++i) {
        if (!file.Read(i + 1, places[i]))
            return false;
    }
    return true;
}

} // namespace

FileError SaveRecord(std::int32_t lineCount, std::int32_t score, const NamePrompt& askName,
                     const LockWait& waitForLock) {
    PhbRecord entry;
    entry.Lines = lineCount;
    entry.Score = score;
    entry.Date = TodayDayNumber();

    // First only whether the result enters at all. A place that cannot be read might be
    // overwritten, so an unreadable table takes no entry; a table that cannot be written
    // gets no name prompt either: the name would be asked for nothing, and the player is
    // told at once instead.
    std::array<RecordFile::Record, PlaceCount> places;
    RecordFile file;
    if (!file.Open(RecordFileName) || !ReadPlaces(file, places))
        return PlaceFor(score, {}) != 0 ? file.Error() : FileError::None;
    if (PlaceFor(score, places) == 0)
        return FileError::None;
    if (!file.IsWritable())
        return file.Error();
    // The file is not held while the box is open: another copy of the game may save its own
    // result meanwhile, and it must not wait for this player.
    file.Close();

    const QString typed =
        askName ? askName(QStringLiteral("恭喜您!\r\n您已经闯入我们的龙虎榜\r\n请输入您的尊姓大名"),
                          QStringLiteral("恭喜恭喜"), QStringLiteral("匿名"))
                : QString();
    entry.Name = PhbName(typed);

    // The entry itself is one transaction on the table as it is now, so that a result that
    // another copy saved while the box was open keeps its place.
    return RunTransaction(
        [&entry, score](FileTransaction* transaction) {
            RecordFile file;
            std::array<RecordFile::Record, PlaceCount> places;
            if (!file.Open(RecordFileName) || !TakeLock(file, transaction) ||
                !ReadPlaces(file, places))
                return file.Error();
            const int place = PlaceFor(score, places);
            if (place == 0)
                return FileError::None; // others have since pushed the result out of the table
            // The new place and the lower places moved down by one, each keeping its bytes.
            std::vector<RecordFile::Record> changed{EncodePhbRecord(entry)};
            for (int j = place; j < PlaceCount; ++j)
                changed.push_back(places[j - 1]);
            return file.WriteRecords(place, changed) ? FileError::None : file.Error();
        },
        waitForLock);
}

FileError ClearPhbTable(const LockWait& waitForLock) {
    const std::vector<RecordFile::Record> records(PlaceCount, EncodePhbRecord(BlankPhbRecord()));
    return RunTransaction(
        [&records](FileTransaction* transaction) {
            RecordFile file;
            if (file.Open(RecordFileName) && TakeLock(file, transaction) &&
                file.WriteRecords(1, records))
                return FileError::None;
            // A file that opened but could not be changed may still have said nothing of why.
            return file.Error() == FileError::None ? FileError::Other : file.Error();
        },
        waitForLock);
}

namespace {

// Why record.sav could not be written, as the player is told it.
QString WhyNotWritten(FileError error) {
    switch (error) {
    case FileError::ReadOnly:
        return QStringLiteral("记录文件 record.sav 是只读的，您没有写入它的权限。");
    case FileError::FolderReadOnly:
        return QStringLiteral("record.sav 所在的文件夹是只读的，无法在其中建立记录文件。");
    case FileError::NotAFile:
        return QStringLiteral("record.sav 不是一个普通文件。");
    case FileError::DiskFull:
        return QStringLiteral("磁盘已满。");
    case FileError::Busy:
        return QStringLiteral("另一个程序一直占用着 record.sav，您取消了等待。");
    case FileError::ForeignLink:
        return QStringLiteral("record.sav 是另一个用户建立的链接。为了保护它所指向的文件，"
                              "游戏不通过别人的链接写入。");
    case FileError::HardLinked:
        return QStringLiteral("record.sav 还有另一个名字（硬链接），可能是别处的另一个文件。"
                              "为了保护那个文件，游戏不直接写入它，而所在的文件夹又不允许"
                              "换上新的记录文件。");
    case FileError::ReadOnlyDisk:
        return QStringLiteral("record.sav 所在的磁盘或文件夹是以只读方式挂载的，"
                              "任何人都无法写入。");
    case FileError::FolderGone:
        return QStringLiteral("record.sav 所在的文件夹已被删除。");
    case FileError::None:
    case FileError::Other:
        break;
    }
    return QStringLiteral("写入 record.sav 时出错。");
}

} // namespace

QString UnsavedResultText(std::int32_t score, FileError error) {
    return QStringLiteral("您的成绩（%1 分）未能保存：\r\n").arg(score) + WhyNotWritten(error);
}

QString ClearQuestionText() {
    return QStringLiteral("确定要清除排行榜中的全部成绩吗？");
}

QString UnclearedTableText(FileError error) {
    return QStringLiteral("排行榜未能清除：\r\n") + WhyNotWritten(error);
}

QString DiskWaitText() {
    return QStringLiteral("磁盘响应很慢，游戏正在把记录写入 record.sav。\r\n"
                          "写完之前请稍候。");
}

QString LockWaitText(LockWaitFor what) {
    return QStringLiteral("另一个程序正在使用记录文件 record.sav。\r\n游戏正在等待，它一放开就") +
           (what == LockWaitFor::Save ? QStringLiteral("保存您的成绩。")
                                      : QStringLiteral("清除排行榜。"));
}
