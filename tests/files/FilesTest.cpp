#include "files/RecordFile.h"
#include "files/TextFile.h"
#include "support/WorkingDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Each test works in a fresh working directory, as the game opens its files by bare name.
class InTempDir : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.Entered()); }

    static void WriteBytes(const QString& name, const QByteArray& bytes) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static QByteArray ReadBytes(const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    ScratchWorkingDirectory m_dir;
};

RecordFile::Record Filled(std::uint8_t first) {
    RecordFile::Record record;
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = std::uint8_t(first + i);
    return record;
}

const RecordFile::Record Zeros{};

// One record written on its own.
bool WriteOne(RecordFile& file, int number, const RecordFile::Record& record) {
    return file.WriteRecords(number, std::span(&record, 1));
}

using FilesRecordFile = InTempDir;
using FilesTextFile = InTempDir;
} // namespace

TEST_F(FilesRecordFile, OpenCreatesAMissingFileThatReadsAsZeros) {
    RecordFile file;
    ASSERT_TRUE(file.Open("record.sav"));
    EXPECT_TRUE(file.IsWritable());
    EXPECT_TRUE(QFileInfo::exists("record.sav"));
    RecordFile::Record record = Filled(7);
    EXPECT_TRUE(file.Read(1, record));
    EXPECT_EQ(record, Zeros);
    EXPECT_TRUE(file.Read(5, record));
    EXPECT_EQ(record, Zeros);
    file.Close();
    EXPECT_EQ(QFileInfo("record.sav").size(), 0) << "reading must not grow the file";
}

TEST_F(FilesRecordFile, WritingGrowsTheFileWithZeroRecordsBetween) {
    RecordFile file;
    ASSERT_TRUE(file.Open("record.sav"));
    ASSERT_TRUE(WriteOne(file, 3, Filled(1)));
    EXPECT_EQ(QFileInfo("record.sav").size(), 150);
    ASSERT_TRUE(WriteOne(file, 1, Filled(100)));
    EXPECT_EQ(QFileInfo("record.sav").size(), 150);
    file.Close();

    // Read back after reopening, and byte for byte on disk.
    ASSERT_TRUE(file.Open("record.sav"));
    RecordFile::Record record;
    ASSERT_TRUE(file.Read(1, record));
    EXPECT_EQ(record, Filled(100));
    ASSERT_TRUE(file.Read(2, record));
    EXPECT_EQ(record, Zeros);
    ASSERT_TRUE(file.Read(3, record));
    EXPECT_EQ(record, Filled(1));
    ASSERT_TRUE(file.Read(4, record));
    EXPECT_EQ(record, Zeros);
    file.Close();
    const QByteArray bytes = ReadBytes("record.sav");
    ASSERT_EQ(bytes.size(), 150);
    EXPECT_EQ(std::uint8_t(bytes[0]), 100);
    EXPECT_EQ(std::uint8_t(bytes[49]), 149);
    EXPECT_EQ(bytes.mid(50, 50), QByteArray(50, '\0'));
    EXPECT_EQ(std::uint8_t(bytes[100]), 1);
}

TEST_F(FilesRecordFile, ARecordPartlyBeyondTheEndReadsAsZeros) {
    QByteArray bytes;
    for (int i = 0; i < 75; ++i)
        bytes.append(char(i + 1));
    WriteBytes("record.sav", bytes);
    RecordFile file;
    ASSERT_TRUE(file.Open("record.sav"));
    RecordFile::Record record;
    ASSERT_TRUE(file.Read(1, record));
    EXPECT_EQ(record, Filled(1));
    record = Filled(9);
    ASSERT_TRUE(file.Read(2, record));
    EXPECT_EQ(record, Zeros);
    // Writing the short record completes it.
    ASSERT_TRUE(WriteOne(file, 2, Filled(50)));
    file.Close();
    EXPECT_EQ(ReadBytes("record.sav").size(), 100);
}

TEST_F(FilesRecordFile, ARunOfRecordsOverwritesGrowsAndFillsGaps) {
    RecordFile file;
    ASSERT_TRUE(file.Open("record.sav"));
    ASSERT_TRUE(WriteOne(file, 1, Filled(10)));
    ASSERT_TRUE(WriteOne(file, 2, Filled(20)));
    // From inside the file across its end.
    const std::vector<RecordFile::Record> across = {Filled(30), Filled(40)};
    ASSERT_TRUE(file.WriteRecords(2, across));
    EXPECT_EQ(file.Size(), 150);
    // Beyond the end, leaving a gap of empty records.
    const std::vector<RecordFile::Record> beyond = {Filled(50)};
    ASSERT_TRUE(file.WriteRecords(6, beyond));
    EXPECT_EQ(file.Size(), 300);
    const std::vector<RecordFile::Record> expected = {Filled(10), Filled(30), Filled(40),
                                                      Zeros,      Zeros,      Filled(50)};
    for (int n = 1; n <= 6; ++n) {
        RecordFile::Record record;
        ASSERT_TRUE(file.Read(n, record));
        EXPECT_EQ(record, expected[std::size_t(n - 1)]) << "record " << n;
    }
    EXPECT_FALSE(file.WriteRecords(0, beyond));
    file.Close();
    EXPECT_FALSE(file.WriteRecords(1, beyond));
    EXPECT_EQ(QFileInfo("record.sav").size(), 300);
}

TEST_F(FilesRecordFile, NumbersBelowOneAreRefused) {
    RecordFile file;
    ASSERT_TRUE(file.Open("record.sav"));
    RecordFile::Record record = Filled(3);
    EXPECT_FALSE(file.Read(0, record));
    EXPECT_EQ(record, Zeros);
    EXPECT_FALSE(WriteOne(file, 0, Filled(3)));
    EXPECT_FALSE(WriteOne(file, -1, Filled(3)));
    file.Close();
    EXPECT_EQ(QFileInfo("record.sav").size(), 0);
}

TEST_F(FilesRecordFile, AFileThatCannotBeOpenedIsAFailureNotACrash) {
    // Paths that cannot be opened even by root: a name that is a folder, and a file in a
    // folder that does not exist.
    ASSERT_TRUE(QDir().mkdir("record.sav"));
    for (const QString name : {"record.sav", "missing/record.sav", ""}) {
        RecordFile file;
        EXPECT_FALSE(file.Open(name)) << name.toStdString();
        EXPECT_FALSE(file.IsOpen());
        EXPECT_FALSE(file.IsWritable());
        RecordFile::Record record = Filled(5);
        EXPECT_FALSE(file.Read(1, record));
        EXPECT_EQ(record, Zeros);
        EXPECT_FALSE(WriteOne(file, 1, Filled(5)));
        file.Close();
    }
    EXPECT_FALSE(QFileInfo::exists("missing"));
    // A file never opened fails the same way.
    RecordFile never;
    RecordFile::Record record;
    EXPECT_FALSE(never.Read(1, record));
    EXPECT_FALSE(WriteOne(never, 1, record));
}

TEST_F(FilesTextFile, LinesEndAtCrLfLoneCrOrLf) {
    struct Case {
        QByteArray content;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"one\r\ntwo\rthree\nfour", {"one", "two", "three", "four"}},
        {"last line ends\r\n", {"last line ends"}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\r\nb\r", {"a", "", "b"}},
        {"\xc4\xe4\xc3\xfb\r\n", {"\xc4\xe4\xc3\xfb"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        WriteBytes("help.txt", c.content);
        TextFile file;
        ASSERT_TRUE(file.Open("help.txt"));
        std::vector<std::string> lines;
        while (!file.AtEnd() && lines.size() < 10)
            lines.push_back(file.ReadLine().toStdString());
        EXPECT_EQ(lines, c.lines) << c.content.toHex(' ').toStdString();
        EXPECT_EQ(file.ReadLine(), QByteArray()) << "past the end";
        file.Close();
    }
}

TEST_F(FilesTextFile, AMissingFileFailsToOpenAndIsAtItsEnd) {
    TextFile file;
    EXPECT_FALSE(file.Open("help.txt"));
    EXPECT_TRUE(file.AtEnd());
    EXPECT_EQ(file.ReadLine(), QByteArray());
}

namespace {
// What may stand where the game expects a data file, none of them a regular file. Each is
// made in the working directory under the given name.
struct Odd {
    const char* what;
    std::function<bool(const QByteArray& name)> make;
};

const std::vector<Odd>& OddFiles() {
    static const std::vector<Odd> odd = {
        {"a folder", [](const QByteArray& name) { return mkdir(name.constData(), 0755) == 0; }},
        // A read-only FIFO with nobody at the other end blocks a plain open() for good.
        {"a FIFO", [](const QByteArray& name) { return mkfifo(name.constData(), 0444) == 0; }},
        {"a writable FIFO",
         [](const QByteArray& name) { return mkfifo(name.constData(), 0666) == 0; }},
        {"a link to a device that never ends",
         [](const QByteArray& name) { return symlink("/dev/zero", name.constData()) == 0; }},
        {"a link to a device that takes nothing",
         [](const QByteArray& name) { return symlink("/dev/full", name.constData()) == 0; }},
    };
    return odd;
}
} // namespace

TEST_F(FilesRecordFile, OnlyARegularFileIsOpenedAndNothingBlocks) {
    for (const Odd& odd : OddFiles()) {
        SCOPED_TRACE(odd.what);
        QDir().rmdir("record.sav");
        QFile::remove("record.sav");
        ASSERT_TRUE(odd.make("record.sav"));
        RecordFile file;
        EXPECT_FALSE(file.Open("record.sav"));
        EXPECT_EQ(file.Error(), FileError::NotAFile);
        const std::vector<RecordFile::Record> records = {Filled(1)};
        EXPECT_FALSE(file.WriteRecords(1, records));
        EXPECT_FALSE(file.Lock());
        RecordFile::Record record = Filled(4);
        EXPECT_FALSE(file.Read(1, record));
        EXPECT_EQ(record, Zeros);
    }
}

TEST_F(FilesTextFile, OnlyARegularFileIsOpenedAndNothingBlocks) {
    for (const Odd& odd : OddFiles()) {
        SCOPED_TRACE(odd.what);
        QDir().rmdir("help.txt");
        QFile::remove("help.txt");
        ASSERT_TRUE(odd.make("help.txt"));
        TextFile file;
        EXPECT_FALSE(file.Open("help.txt"));
        EXPECT_TRUE(file.AtEnd());
        EXPECT_EQ(file.ReadLine(), QByteArray());
    }
}

TEST_F(FilesRecordFile, AWriteReplacesTheFileKeepingItsModeAndLeavesNothingBeside) {
    WriteBytes("record.sav", QByteArray(120, 'x'));
    ASSERT_EQ(chmod("record.sav", 0640), 0);
    RecordFile file;
    ASSERT_TRUE(file.Open("record.sav"));
    const std::vector<RecordFile::Record> records = {Filled(1), Filled(2)};
    ASSERT_TRUE(file.WriteRecords(2, records));
    // The file open now is the new one: it reads what was written.
    RecordFile::Record record;
    ASSERT_TRUE(file.Read(3, record));
    EXPECT_EQ(record, Filled(2));
    file.Close();

    struct stat info {};
    ASSERT_EQ(stat("record.sav", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes("record.sav"),
              QByteArray(50, 'x') +
                  QByteArray(reinterpret_cast<const char*>(Filled(1).data()), 50) +
                  QByteArray(reinterpret_cast<const char*>(Filled(2).data()), 50));
    EXPECT_EQ(QDir(".").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"record.sav"});
}

TEST_F(FilesRecordFile, TheLockFollowsTheFileThatAnotherWriterPutInPlace) {
    // Two handles of one process exclude each other as two programs do: the lock belongs to
    // the open file, not to the process.
    RecordFile first;
    RecordFile second;
    ASSERT_TRUE(first.Open("record.sav"));
    ASSERT_TRUE(second.Open("record.sav"));
    ASSERT_TRUE(second.Lock());
    const std::vector<RecordFile::Record> records = {Filled(9)};
    ASSERT_TRUE(second.WriteRecords(1, records));
    // The writer still holds the lock on the file it put in place.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(first.Lock());
    EXPECT_EQ(first.Error(), FileError::Busy);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    second.Close();

    // A handle that still has the old file open finds the new one when it locks, and reads
    // what the other writer stored.
    RecordFile stale;
    ASSERT_TRUE(stale.Open("record.sav"));
    RecordFile writer;
    ASSERT_TRUE(writer.Open("record.sav"));
    ASSERT_TRUE(writer.Lock());
    const std::vector<RecordFile::Record> newer = {Filled(20)};
    ASSERT_TRUE(writer.WriteRecords(1, newer));
    writer.Close();
    ASSERT_TRUE(stale.Lock());
    RecordFile::Record record;
    ASSERT_TRUE(stale.Read(1, record));
    EXPECT_EQ(record, Filled(20));
}

TEST_F(FilesRecordFile, AFolderThatTakesNoNewFileStillLetsTheFileBeWrittenInPlace) {
    WriteBytes("record.sav", QByteArray(37, 'o'));
    ASSERT_EQ(chmod("record.sav", 0666), 0);
    ASSERT_EQ(chmod(".", 0555), 0);
    // Root may create files anywhere, so the write runs in a child that gave up root.
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(90);
        RecordFile file;
        const std::vector<RecordFile::Record> records = {Filled(1), Filled(2)};
        const bool ok = file.Open("record.sav") && file.Lock() && file.WriteRecords(1, records);
        _exit(ok ? 0 : 10 + int(file.Error()));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    chmod(".", 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes("record.sav"),
              QByteArray(reinterpret_cast<const char*>(Filled(1).data()), 50) +
                  QByteArray(reinterpret_cast<const char*>(Filled(2).data()), 50));
}

TEST_F(FilesRecordFile, FailuresSayWhy) {
    struct Case {
        int errorNumber;
        FileError error;
    };
    const Case cases[] = {
        {0, FileError::None},          {EACCES, FileError::ReadOnly}, {EROFS, FileError::ReadOnly},
        {EISDIR, FileError::NotAFile}, {ENOSPC, FileError::DiskFull}, {EDQUOT, FileError::DiskFull},
        {EFBIG, FileError::DiskFull},  {EIO, FileError::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileErrorOf(c.errorNumber), c.error) << c.errorNumber;
}

TEST_F(FilesRecordFile, ALinkStaysALinkAndTheFileItLeadsToIsWritten) {
    ASSERT_TRUE(QDir().mkdir("shared"));
    WriteBytes("shared/table", QByteArray(50, 'o'));
    ASSERT_EQ(symlink("shared/table", "record.sav"), 0);
    RecordFile file;
    ASSERT_TRUE(file.Open("record.sav"));
    ASSERT_TRUE(file.Lock());
    const std::vector<RecordFile::Record> records = {Filled(3)};
    ASSERT_TRUE(file.WriteRecords(1, records));
    file.Close();
    EXPECT_TRUE(QFileInfo("record.sav").isSymLink());
    EXPECT_EQ(ReadBytes("shared/table"),
              QByteArray(reinterpret_cast<const char*>(Filled(3).data()), 50));
    EXPECT_EQ(QDir("shared").entryList(QDir::Files | QDir::Hidden), QStringList{"table"});
}
