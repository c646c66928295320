/*
 * Checks record and text file access against real files on disk. RecordFile is addressed by record
 * numbers from 1, each record taking 50 bytes; TextFile hands out one line at a time until its
 * end. The tests drive these classes through open, read, write and close, then compare the results
 * with what QFileInfo or a plain QFile sees. Failed opens, short files and refused numbers are
 * covered as much as the normal path.
 */
#include "platform/RecordFile.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Each test works in a fresh working directory, as the game opens its files by bare name.
class InTempDir : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    }
    // Runs before the fixture's members are destroyed, so the process has left the folder by the
    // time QTemporaryDir removes it.
    void TearDown() override { QDir::setCurrent(m_previous); }

    // A failed ASSERT here only leaves this helper, not the calling test. The file closes at the
    // end of the scope, so its bytes are on disk before a test opens it.
    static void WriteBytes(const QString& name, const QByteArray& bytes) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // A file that cannot be opened gives the same empty array as an empty file, so callers check
    // for a size above zero.
    static QByteArray ReadBytes(const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// Counting bytes make every position distinct: Filled(100) runs from 100 to 149, so a shifted or
// partly read record does not compare equal.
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

using PlatformRecordFile = InTempDir;
using PlatformTextFile = InTempDir;
} // namespace

TEST_F(PlatformRecordFile, OpenCreatesAMissingFileThatReadsAsZeros) {
    RecordFile file;
    ASSERT_TRUE(file.Open("record.sav"));
    EXPECT_TRUE(file.IsWritable());
    EXPECT_TRUE(QFileInfo::exists("record.sav"));
    // Filled beforehand, so the zeros expected below must come from Read and not from an untouched
    // buffer.
    RecordFile::Record record = Filled(7);
    EXPECT_TRUE(file.Read(1, record));
    EXPECT_EQ(record, Zeros);
    EXPECT_TRUE(file.Read(5, record));
    EXPECT_EQ(record, Zeros);
    file.Close();
    EXPECT_EQ(QFileInfo("record.sav").size(), 0) << "reading must not grow the file";
}

TEST_F(PlatformRecordFile, WritingGrowsTheFileWithZeroRecordsBetween) {
    RecordFile file;
    ASSERT_TRUE(file.Open("record.sav"));
    ASSERT_TRUE(WriteOne(file, 3, Filled(1)));
    // Record 3 ends at 3 * 50 = 150. The size is taken while the file is still open, so a write
    // may not linger in a buffer.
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
    // Record 3 starts at offset (3 - 1) * 50 = 100.
    EXPECT_EQ(std::uint8_t(bytes[100]), 1);
}

// 75 bytes hold record 1 whole, with the values 1 to 50, and 25 bytes of record 2. Those 25 must
// not show through: a short record reads as all zeros, and the read still succeeds.
TEST_F(PlatformRecordFile, ARecordPartlyBeyondTheEndReadsAsZeros) {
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

TEST_F(PlatformRecordFile, ARunOfRecordsOverwritesGrowsAndFillsGaps) {
    RecordFile file;
    ASSERT_TRUE(file.Open("record.sav"));
    ASSERT_TRUE(WriteOne(file, 1, Filled(10)));
    ASSERT_TRUE(WriteOne(file, 2, Filled(20)));
    // From inside the file across its end.
    const std::vector<RecordFile::Record> across = {Filled(30), Filled(40)};
    // The file ends at 100. Records 2 and 3 cover bytes 50 to 149, so the first is overwritten and
    // the second is appended.
    ASSERT_TRUE(file.WriteRecords(2, across));
    EXPECT_EQ(file.Size(), 150);
    // Beyond the end, leaving a gap of empty records.
    const std::vector<RecordFile::Record> beyond = {Filled(50)};
    // Record 6 covers bytes 250 to 299, which leaves records 4 and 5 to be filled with zeros.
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
    // A closed file refuses the write, and the size below shows that neither refused call changed
    // it.
    EXPECT_FALSE(file.WriteRecords(1, beyond));
    EXPECT_EQ(QFileInfo("record.sav").size(), 300);
}

TEST_F(PlatformRecordFile, NumbersBelowOneAreRefused) {
    RecordFile file;
    ASSERT_TRUE(file.Open("record.sav"));
    RecordFile::Record record = Filled(3);
    EXPECT_FALSE(file.Read(0, record));
    // A refused read still clears the caller's record, so stale data cannot be taken for a stored
    // one.
    EXPECT_EQ(record, Zeros);
    EXPECT_FALSE(WriteOne(file, 0, Filled(3)));
    EXPECT_FALSE(WriteOne(file, -1, Filled(3)));
    file.Close();
    EXPECT_EQ(QFileInfo("record.sav").size(), 0);
}

TEST_F(PlatformRecordFile, AFileThatCannotBeOpenedIsAFailureNotACrash) {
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
        // Close must also be harmless after a failed Open.
        file.Close();
    }
    EXPECT_FALSE(QFileInfo::exists("missing"));
    // A file never opened fails the same way.
    RecordFile never;
    RecordFile::Record record;
    EXPECT_FALSE(never.Read(1, record));
    EXPECT_FALSE(WriteOne(never, 1, record));
}

TEST_F(PlatformTextFile, LinesEndAtCrLfLoneCrOrLf) {
    struct Case {
        QByteArray content;
        std::vector<std::string> lines;
    };
    // CR LF counts as one line end, not two, so "a\r\r\nb\r" is "a", an empty line and "b". A line
    // end at the very end of the file does not start another empty line, and bytes above 127 pass
    // through undecoded.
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
        // The limit of 10 ends the loop even if AtEnd never turns true.
        while (!file.AtEnd() && lines.size() < 10)
            lines.push_back(file.ReadLine().toStdString());
        EXPECT_EQ(lines, c.lines) << c.content.toHex(' ').toStdString();
        // An empty line reads the same as this, so only AtEnd tells the two apart.
        EXPECT_EQ(file.ReadLine(), QByteArray()) << "past the end";
        file.Close();
    }
}

TEST_F(PlatformTextFile, AMissingFileFailsToOpenAndIsAtItsEnd) {
    TextFile file;
    EXPECT_FALSE(file.Open("help.txt"));
    EXPECT_TRUE(file.AtEnd());
    EXPECT_EQ(file.ReadLine(), QByteArray());
}
