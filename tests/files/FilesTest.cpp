/*
 * Drives RecordFile and TextFile against real files in a scratch directory and compares what the
 * calls return with the bytes, modes, owners and inode numbers left on disk. A typical case
 * prepares record.sav, then runs Open, Lock and WriteRecords in that order and reads the result
 * back through a fresh look at the disk. Cases that need a second program or a less privileged
 * user fork a child, which reports its outcome only through its exit code. Some cases need root to
 * create files of other users and skip themselves otherwise. Records are 50 bytes long and
 * numbered from 1, so record n starts at byte 50 * (n - 1).
 */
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

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Each test works in a fresh working directory, as the game opens its files by bare name.
class InTempDir : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.Entered()); }

    // Writes name from scratch; the QFile closes on return, so the bytes are on disk before the
    // caller looks. A failed ASSERT here leaves only this helper, not the calling test.
    static void WriteBytes(const QString& name, const QByteArray& bytes) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // A file that cannot be opened reads as an empty array, so comparing with an empty array does
    // not tell a missing file from an empty one.
    static QByteArray ReadBytes(const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    // The framework builds a new fixture object for each test, so each gets its own directory and
    // no record.sav carries over.
    ScratchWorkingDirectory m_dir;
};

// Fills a record with consecutive byte values from first on, so a shifted or swapped record shows
// up in a comparison. Filled(100) runs from 100 to 149; values past 255 would wrap to 0.
RecordFile::Record Filled(std::uint8_t first) {
    RecordFile::Record record;
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = std::uint8_t(first + i);
    return record;
}

// What a gap, or a record beyond the end of the file, must read as.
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
    // Starts with bytes other than zero, so the comparison below proves that Read cleared the
    // record rather than left it alone.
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
    // Record 3 takes bytes 100 to 149, so writing it into an empty file must make it 150 bytes
    // long, with records 1 and 2 as zeros.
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
    // Record 4 would start at byte 150, exactly the end of the file: the read succeeds and gives
    // zeros.
    ASSERT_TRUE(file.Read(4, record));
    EXPECT_EQ(record, Zeros);
    file.Close();
    const QByteArray bytes = ReadBytes("record.sav");
    ASSERT_EQ(bytes.size(), 150);
    EXPECT_EQ(std::uint8_t(bytes[0]), 100);
    // Byte 49 is the last of record 1: 100 + 49 = 149.
    EXPECT_EQ(std::uint8_t(bytes[49]), 149);
    EXPECT_EQ(bytes.mid(50, 50), QByteArray(50, '\0'));
    EXPECT_EQ(std::uint8_t(bytes[100]), 1);
}

TEST_F(FilesRecordFile, ARecordPartlyBeyondTheEndReadsAsZeros) {
    QByteArray bytes;
    // 75 bytes are record 1 whole and 25 bytes of record 2. The values run from 1 to 75, so the
    // first 50 equal Filled(1) and no byte of the partial record is zero, which would show if Read
    // handed it out.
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
    // Records 2 and 3 go to bytes 50 to 149: the first overwrites Filled(20), the second lies past
    // the old end at 100.
    ASSERT_TRUE(file.WriteRecords(2, across));
    EXPECT_EQ(file.Size(), 150);
    // Beyond the end, leaving a gap of empty records.
    const std::vector<RecordFile::Record> beyond = {Filled(50)};
    // Record 6 takes bytes 250 to 299, so the file grows from 150 to 300 bytes and records 4 and 5
    // come into being as zeros.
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
    // After Close a write is refused even with a valid number, and the size below shows that the
    // file kept its 300 bytes.
    EXPECT_FALSE(file.WriteRecords(1, beyond));
    EXPECT_EQ(QFileInfo("record.sav").size(), 300);
}

TEST_F(FilesRecordFile, NumbersBelowOneAreRefused) {
    RecordFile file;
    ASSERT_TRUE(file.Open("record.sav"));
    RecordFile::Record record = Filled(3);
    // A refused read still clears the caller's record, so old contents cannot pass for data from
    // the file.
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
    // The empty name is the third case. After a failed Open the other calls must fail in an
    // orderly way too, and Close must be harmless.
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
    // Open may create a missing file but not the folder it would stand in.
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
    // In "a\r\r\nb\r" the first CR ends "a" alone, the second pairs with the LF to end an empty
    // line, and the last CR ends "b" without opening a further line. Empty content has no lines at
    // all, while two CR LF pairs are two empty lines.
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
        // The limit of 10 lines, more than a case holds, ends the loop even if the reader stopped
        // advancing.
        while (!file.AtEnd() && lines.size() < 10)
            lines.push_back(file.ReadLine().toStdString());
        // The content is shown in hex because CR and LF would be invisible in a failure message.
        EXPECT_EQ(lines, c.lines) << c.content.toHex(' ').toStdString();
        EXPECT_EQ(file.ReadLine(), QByteArray()) << "past the end";
        file.Close();
    }
}

TEST_F(FilesTextFile, AMissingFileFailsToOpenAndIsAtItsEnd) {
    TextFile file;
    EXPECT_FALSE(file.Open("help.txt"));
    // Being at the end after a failed Open lets the usual read loop finish at once without a check
    // of its own.
    EXPECT_TRUE(file.AtEnd());
    EXPECT_EQ(file.ReadLine(), QByteArray());
}

namespace {
// What may stand where the game expects a data file, none of them a regular file. Each is
// made in the working directory under the given name.
struct Odd {
    const char* what;
    // Returns whether the object was made, so that a set-up failure stops the test instead of
    // passing for a refusal by Open.
    std::function<bool(const QByteArray& name)> make;
};

const std::vector<Odd>& OddFiles() {
    // Built once and shared by the record and the text file tests; the functions capture nothing,
    // so they depend only on the name and the current directory.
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
        // The previous round left either a folder, which rmdir removes, or a FIFO or link, which
        // remove deletes. One of the two calls fails each time, so neither result is checked.
        QDir().rmdir("record.sav");
        QFile::remove("record.sav");
        ASSERT_TRUE(odd.make("record.sav"));
        RecordFile file;
        EXPECT_FALSE(file.Open("record.sav"));
        EXPECT_EQ(file.Error(), FileError::NotAFile);
        const std::vector<RecordFile::Record> records = {Filled(1)};
        EXPECT_FALSE(file.WriteRecords(1, records));
        // Lock must give up as well: with no file open there is nothing to wait for.
        EXPECT_FALSE(file.Lock());
        RecordFile::Record record = Filled(4);
        EXPECT_FALSE(file.Read(1, record));
        EXPECT_EQ(record, Zeros);
    }
}

TEST_F(FilesTextFile, OnlyARegularFileIsOpenedAndNothingBlocks) {
    for (const Odd& odd : OddFiles()) {
        SCOPED_TRACE(odd.what);
        // As above, the pair of calls clears whichever kind of object the last round made.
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
    // 120 bytes are two whole records and 20 bytes of a third. Writing records 2 and 3 must keep
    // the first 50 bytes and bring the file to 150.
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
    // The mask 07777 keeps the permission, set-id and sticky bits and drops the file type that
    // st_mode also holds.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes("record.sav"),
              QByteArray(50, 'x') +
                  QByteArray(reinterpret_cast<const char*>(Filled(1).data()), 50) +
                  QByteArray(reinterpret_cast<const char*>(Filled(2).data()), 50));
    // Hidden entries are listed too, since a temporary file left beside record.sav may have a name
    // starting with a dot.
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
    ASSERT_EQ(second.TryLock(), RecordFile::LockState::Locked);
    const std::vector<RecordFile::Record> records = {Filled(9)};
    // The write puts a new file under the name, while first still has the old one open. A lock on
    // that old file would protect nothing, so first must notice the change when it tries.
    ASSERT_TRUE(second.WriteRecords(1, records));
    // The writer still holds the lock on the file it put in place; a try does not wait.
    EXPECT_EQ(first.TryLock(), RecordFile::LockState::Busy);
    EXPECT_EQ(first.Error(), FileError::Busy);
    second.Close();
    // Once it lets go, the lock is taken on the new file, which holds what was written.
    ASSERT_EQ(first.TryLock(), RecordFile::LockState::Locked);
    RecordFile::Record record;
    ASSERT_TRUE(first.Read(1, record));
    EXPECT_EQ(record, Filled(9));
    first.Close();

    // A handle that still has the old file open finds the new one when it locks, and reads
    // what the other writer stored.
    RecordFile stale;
    // Opened before the writer stores anything, so this handle holds the file that the write below
    // displaces.
    ASSERT_TRUE(stale.Open("record.sav"));
    RecordFile writer;
    ASSERT_TRUE(writer.Open("record.sav"));
    ASSERT_TRUE(writer.Lock());
    const std::vector<RecordFile::Record> newer = {Filled(20)};
    ASSERT_TRUE(writer.WriteRecords(1, newer));
    writer.Close();
    // Lock may wait, so the writer has to be closed first: both handles live in this one thread,
    // and nobody else could let go.
    ASSERT_TRUE(stale.Lock());
    ASSERT_TRUE(stale.Read(1, record));
    EXPECT_EQ(record, Filled(20));
}

TEST_F(FilesRecordFile, LockWaitsForAnotherProgramAndTakesWhatItWrote) {
    WriteBytes("record.sav", QByteArray(50, 'o'));
    // The pipe carries one byte from the child once it holds the lock, so the parent does not try
    // for it too early. The files are opened after the fork, which gives each process an open file
    // of its own and so a lock of its own.
    int locked[2];
    ASSERT_EQ(pipe(locked), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        // Another program: it takes the lock, lets the test start waiting, then replaces the
        // file and ends.
        RecordFile file;
        if (!file.Open("record.sav") || !file.Lock() || write(locked[1], "l", 1) != 1)
            _exit(1);
        // Time for the parent to reach Lock and wait there while the old contents are still in
        // place.
        usleep(300 * 1000);
        const std::vector<RecordFile::Record> records = {Filled(40)};
        // Ending the process releases the lock. _exit leaves without running the fixture's
        // clean-up or the test framework's in the child, which shares the directory with the
        // parent.
        _exit(file.WriteRecords(1, records) ? 0 : 2);
    }
    char byte = 0;
    // Blocks until the child reports that it has the lock.
    ASSERT_EQ(read(locked[0], &byte, 1), 1);
    RecordFile file;
    ASSERT_TRUE(file.Open("record.sav"));
    ASSERT_TRUE(file.Lock());
    RecordFile::Record record;
    ASSERT_TRUE(file.Read(1, record));
    EXPECT_EQ(record, Filled(40)) << "the lock was taken before the other program let go";
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(locked[0]);
    close(locked[1]);
}

TEST_F(FilesRecordFile, AFolderThatTakesNoNewFileStillLetsTheFileBeWrittenInPlace) {
    // 37 bytes are less than one record, so the write must both overwrite the old bytes and grow
    // the file to 100.
    WriteBytes("record.sav", QByteArray(37, 'o'));
    // The child may run as another user, so the file itself must be writable by all; only the
    // folder stands in the way.
    ASSERT_EQ(chmod("record.sav", 0666), 0);
    ASSERT_EQ(chmod(".", 0555), 0);
    // Root may create files anywhere, so the write runs in a child that gave up root.
    const pid_t pid = fork();
    if (pid == 0) {
        // The group goes first, because after setuid the process no longer has the right to change
        // it. Exit code 90 keeps a failed set-up apart from 10 plus a FileError.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(90);
        RecordFile file;
        const std::vector<RecordFile::Record> records = {Filled(1), Filled(2)};
        const bool ok = file.Open("record.sav") && file.Lock() && file.WriteRecords(1, records);
        _exit(ok ? 0 : 10 + int(file.Error()));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Gives the folder its write permission back before the checks on the exit code, so that a
    // failure there does not leave a folder that cannot be emptied.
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
    // Several system errors may share one reason: a full disk, a used-up quota and a file too big
    // all come out as DiskFull, and a number without a reason of its own comes out as Other.
    const Case cases[] = {
        {0, FileError::None},
        {EACCES, FileError::ReadOnly},
        {EROFS, FileError::ReadOnlyDisk},
        {EISDIR, FileError::NotAFile},
        {ENOSPC, FileError::DiskFull},
        {EDQUOT, FileError::DiskFull},
        {EFBIG, FileError::DiskFull},
        {EIO, FileError::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileErrorOf(c.errorNumber), c.error) << c.errorNumber;
}

TEST_F(FilesRecordFile, ALinkStaysALinkAndTheFileItLeadsToIsWritten) {
    ASSERT_TRUE(QDir().mkdir("shared"));
    WriteBytes("shared/table", QByteArray(50, 'o'));
    // The target is relative to the folder the link stands in. The replacement has to happen in
    // shared, since a new file under the link's own name would turn the link into a file.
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
    // Nothing temporary may stay in the folder of the real file either.
    EXPECT_EQ(QDir("shared").entryList(QDir::Files | QDir::Hidden), QStringList{"table"});
}

namespace {

// Two users besides root, made by changing ids in a child: the one running the game and
// another one who shares its folders.
constexpr uid_t Me = 61001;
// Other's id also serves as the group id where a case gives both, as MakeLink does.
constexpr uid_t Other = 61002;
// AsUser adds Me to this group, so Me may give files of its own to it.
constexpr gid_t OurGroup = 61000;
// AsUser does not add Me to this one, so Me cannot give a new file to it.
constexpr gid_t OthersGroup = 61003;

// Runs body in a child as Me (with its own group and OurGroup) or as root; its exit code.
int AsUser(bool asMe, const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        const gid_t groups[] = {Me, OurGroup};
        // The order matters: setuid comes last because it gives up the rights that setgroups and
        // setgid need.
        if (asMe && (setgroups(2, groups) != 0 || setgid(Me) != 0 || setuid(Me) != 0))
            _exit(90);
        _exit(body());
    }
    int status = 0;
    // A failed fork, a failed wait or a child killed by a signal becomes -1, which no exit code
    // can equal, as those run from 0 to 255.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Opens, locks and writes the first record as a save does: 0, or 10 + the FileError.
int WriteFirst(const RecordFile::Record& record) {
    // The current directory survives the fork, so the bare name means the same file in a child of
    // AsUser. Adding 10 to the error keeps a failure apart from 0 whatever value the error has.
    RecordFile file;
    const bool ok = file.Open("record.sav") && file.Lock() && WriteOne(file, 1, record);
    return ok ? 0 : 10 + int(file.Error());
}

QByteArray Bytes(const RecordFile::Record& record) {
    return QByteArray(reinterpret_cast<const char*>(record.data()), RecordFile::RecordLength);
}

struct stat StatOf(const char* name) {
    // The structure starts as zeros and the result of lstat is not checked, so a missing name
    // gives inode number 0. Two looks at a file that was never made therefore compare equal. lstat
    // describes a link itself, not its target.
    struct stat info {};
    lstat(name, &info);
    return info;
}

// lchown changes the owner of the link rather than of the file it leads to; the ownership of the
// link is what these cases vary.
void MakeLink(const char* target, const char* name, uid_t owner) {
    ASSERT_EQ(symlink(target, name), 0) << name;
    ASSERT_EQ(lchown(name, owner, owner), 0);
}

} // namespace

TEST_F(FilesRecordFile, OnlyLinksOfTheUserOrRootAreFollowed) {
    if (geteuid() != 0)
        GTEST_SKIP() << "links of other users need root to be made";
    // A folder that everyone may write, like /tmp, and a folder of Me's elsewhere.
    ASSERT_EQ(chmod(".", 01777), 0);
    ASSERT_TRUE(QDir().mkdir("elsewhere"));
    // Me must be able to make files here, both to replace table and to create new through a
    // dangling link.
    ASSERT_EQ(chown("elsewhere", Me, Me), 0);
    struct Case {
        const char* what;
        std::function<void()> make; // as root: record.sav, and links on the way
        const char* target;         // the file the name leads to
        bool followed;
    };
    // One foreign link anywhere on the way is enough for a refusal, whether it is the name itself,
    // a folder in the path or a later link of a chain. A dangling link that is followed leads to a
    // newly made file.
    const Case cases[] = {
        {"my own link", [] { MakeLink("elsewhere/table", "record.sav", Me); }, "elsewhere/table",
         true},
        {"root's link", [] { MakeLink("elsewhere/table", "record.sav", 0); }, "elsewhere/table",
         true},
        {"another user's link", [] { MakeLink("elsewhere/table", "record.sav", Other); },
         "elsewhere/table", false},
        {"my own dangling link", [] { MakeLink("elsewhere/new", "record.sav", Me); },
         "elsewhere/new", true},
        {"another user's dangling link", [] { MakeLink("elsewhere/new", "record.sav", Other); },
         "elsewhere/new", false},
        {"an absolute link of mine",
         [] {
             MakeLink(QFile::encodeName(QDir::current().filePath("elsewhere/table")).constData(),
                      "record.sav", Me);
         },
         "elsewhere/table", true},
        {"another user's link to a folder on the way",
         [] {
             // Here record.sav belongs to Me, but its target passes through via, which belongs to
             // Other.
             MakeLink("elsewhere", "via", Other);
             MakeLink("via/table", "record.sav", Me);
         },
         "elsewhere/table", false},
        {"my links all the way",
         [] {
             MakeLink("elsewhere", "via", Me);
             MakeLink("via/table", "record.sav", Me);
         },
         "elsewhere/table", true},
        {"my link to another user's link",
         [] {
             MakeLink("elsewhere/table", "via", Other);
             MakeLink("via", "record.sav", Me);
         },
         "elsewhere/table", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A followed dangling link creates elsewhere/new, which would make the next dangling case
        // lead to an existing file if it stayed.
        for (const char* name : {"record.sav", "via", "elsewhere/new"})
            unlink(name);
        WriteBytes("elsewhere/table", QByteArray(50, 'o'));
        ASSERT_EQ(chown("elsewhere/table", Me, Me), 0);
        c.make();
        // Taken before the save, so that a refusal can be shown to have left the target as it was.
        const struct stat before = StatOf(c.target);
        const int outcome = AsUser(true, [] { return WriteFirst(Filled(3)); });
        EXPECT_TRUE(S_ISLNK(StatOf("record.sav").st_mode)) << "the link must stay a link";
        if (c.followed) {
            EXPECT_EQ(outcome, 0);
            EXPECT_EQ(ReadBytes(c.target), Bytes(Filled(3)));
        } else {
            EXPECT_EQ(outcome, 10 + int(FileError::ForeignLink));
            const struct stat after = StatOf(c.target);
            // The same inode number means the file was not replaced, and the same modification
            // time that it was not written in place. For a dangling link both looks find nothing
            // and give zeros.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
            EXPECT_EQ(ReadBytes(c.target),
                      QString(c.target).endsWith("new") ? QByteArray() : QByteArray(50, 'o'));
            // Not even the ranking reads through it, so nothing is made where it points.
            RecordFile file;
            EXPECT_EQ(AsUser(true, [&] { return file.Open("record.sav") ? 0 : 1; }), 1);
        }
        // The folder holds table in each case, and new only where a dangling link was followed. A
        // temporary file or a target made in spite of a refusal would show up here.
        EXPECT_EQ(
            QDir("elsewhere").entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (c.followed && QString(c.target).endsWith("new") ? QStringList{"new"} : QStringList{}) +
                QStringList{"table"});
    }
    // Root follows no other user's link either.
    for (const char* name : {"record.sav", "via"})
        unlink(name);
    // Run by root, which has the permission to write the target: the refusal must come from the
    // owner of the link alone.
    MakeLink("elsewhere/table", "record.sav", Other);
    EXPECT_EQ(AsUser(false, [] { return WriteFirst(Filled(5)); }),
              10 + int(FileError::ForeignLink));
    EXPECT_EQ(ReadBytes("elsewhere/table"), QByteArray(50, 'o'));
    chmod(".", 0755);
}

TEST_F(FilesRecordFile, AReplacedFileKeepsItsOwnerGroupAndModeOrIsWrittenInPlace) {
    if (geteuid() != 0)
        GTEST_SKIP() << "files of other users need root to be made";
    struct Case {
        const char* what;
        bool asMe;
        uid_t owner;
        gid_t group;
        mode_t mode;
        mode_t folder;
        bool replaced; // a new file took the name; otherwise the old one was written in place
    };
    // A replacement is possible only where the saver can give the new file the old owner and
    // group. Root can do so for Other's file; Me cannot for a file of Other or of OthersGroup, so
    // those are written in place through their write permission. The save succeeds in all cases,
    // and only the inode number tells the two ways apart.
    const Case cases[] = {
        {"root saves another user's file", false, Me, OurGroup, 0640, 0755, true},
        {"my file of our group", true, Me, OurGroup, 0664, 0777, true},
        {"my file in a sticky folder", true, Me, Me, 0600, 01777, true},
        {"another user's file of our group", true, Other, OurGroup, 0664, 0777, false},
        {"my file of a group I am not in", true, Me, OthersGroup, 0666, 0777, false},
        {"another user's writable file in a sticky folder", true, Other, Other, 0666, 01777, false},
        {"a set-group-id file of our group", true, Me, OurGroup, 02664, 0777, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chmod(".", 0755);
        QFile::remove("record.sav");
        WriteBytes("record.sav", QByteArray(120, 'x'));
        // The owner is set before the mode because chown may clear the set-group-id bit, which the
        // 02664 case needs. The folder's mode comes last, once the file is in place.
        ASSERT_EQ(chown("record.sav", c.owner, c.group), 0);
        ASSERT_EQ(chmod("record.sav", c.mode), 0);
        ASSERT_EQ(chmod(".", c.folder), 0);
        const struct stat before = StatOf("record.sav");
        EXPECT_EQ(AsUser(c.asMe, [] { return WriteFirst(Filled(1)); }), 0);
        const struct stat after = StatOf("record.sav");
        EXPECT_EQ(after.st_uid, c.owner);
        EXPECT_EQ(after.st_gid, c.group);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        // The old and the new file exist at the same time until the name changes over, so a
        // replacement cannot have the old inode number.
        EXPECT_EQ(after.st_ino != before.st_ino, c.replaced);
        // Record 1 covers the first 50 of the 120 bytes; the other 70 must be carried over.
        EXPECT_EQ(ReadBytes("record.sav"), Bytes(Filled(1)) + QByteArray(70, 'x'));
        EXPECT_EQ(QDir(".").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"record.sav"});
    }
    chmod(".", 0755);
}

TEST_F(FilesRecordFile, AHugeFileCostsNoCopyAndStaysAsSmallOnDisk) {
    // A gigabyte of which only the table and a mark at the end are data, and one with two
    // mebibytes of data after the table: either way the table is written and every other
    // byte stays, and the sparse file takes no more disk than before.
    struct Case {
        const char* what;
        qint64 dataAfter;
    };
    // 1 << 30 bytes, computed in 64 bits.
    constexpr qint64 Gigabyte = qint64(1) << 30;
    for (const Case& c : {Case{"sparse", 0}, Case{"two mebibytes of data", 2 << 20}}) {
        SCOPED_TRACE(c.what);
        QFile::remove("record.sav");
        {
            QFile file("record.sav");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(QByteArray(100, 'a')), 100);
            ASSERT_EQ(file.write(QByteArray(c.dataAfter, 'd')), c.dataAfter);
            // Growing by resize leaves a hole that reads as zeros, so the file is a gigabyte long
            // while taking hardly any disk space.
            ASSERT_TRUE(file.resize(Gigabyte));
            ASSERT_TRUE(file.seek(Gigabyte - 3));
            ASSERT_EQ(file.write("END"), 3);
        }
        const struct stat before = StatOf("record.sav");
        RecordFile file;
        ASSERT_TRUE(file.Open("record.sav"));
        ASSERT_TRUE(file.Lock());
        // Record 2 covers bytes 50 to 99, the second half of the hundred 'a' bytes.
        ASSERT_TRUE(WriteOne(file, 2, Filled(7)));
        file.Close();
        const struct stat after = StatOf("record.sav");
        EXPECT_EQ(after.st_size, Gigabyte);
        // st_blocks counts units of 512 bytes, so the 16 spare ones allow 8 KiB. Filling the hole
        // with real zeros would go far beyond that.
        EXPECT_LE(after.st_blocks, before.st_blocks + 16) << "the file grew on disk";
        QFile check("record.sav");
        ASSERT_TRUE(check.open(QIODevice::ReadOnly));
        // Bytes 100 to 149 lie just after the written record: they are 'd' where data follows, and
        // zeros from the hole otherwise.
        EXPECT_EQ(check.read(150), QByteArray(50, 'a') + Bytes(Filled(7)) +
                                       QByteArray(50, c.dataAfter > 0 ? 'd' : '\0'));
        ASSERT_TRUE(check.seek(Gigabyte - 3));
        EXPECT_EQ(check.read(3), QByteArray("END"));
        if (c.dataAfter > 0) {
            // Too much to copy: written in place.
            EXPECT_EQ(after.st_ino, before.st_ino);
            ASSERT_TRUE(check.seek(100));
            EXPECT_EQ(check.read(c.dataAfter), QByteArray(c.dataAfter, 'd'));
        }
        EXPECT_EQ(QDir(".").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"record.sav"});
    }
}

TEST_F(FilesRecordFile, ASaveRemovesWhatKilledSavesLeftAndNothingElse) {
    WriteBytes("record.sav", QByteArray(50, 'o'));
    // Leftovers of this user's killed saves, a temporary file that a running save holds
    // locked, and files that only look alike: another user's names, names past the few a
    // user has, the old style of names, a folder and a link.
    const QString me = QString::number(geteuid());
    const QString other = QString::number(geteuid() + 1);
    // Numbers 0 and 7 are both cleared, while 8 in the list below is kept.
    const QStringList leftovers = {".record.sav." + me + ".0", ".record.sav." + me + ".7"};
    const QStringList kept = {".record.sav." + me + ".1",    ".record.sav." + me + ".8",
                              ".record.sav." + other + ".2", ".record.sav.AbC123",
                              ".record.sav." + me + ".3",    ".record.sav." + me + ".4",
                              ".other.sav." + me + ".0",     "notes.txt"};
    for (const QString& name : leftovers + kept) {
        if (name.endsWith(".3"))
            ASSERT_TRUE(QDir().mkdir(name));
        else if (name.endsWith(".4"))
            ASSERT_EQ(symlink("notes.txt", QFile::encodeName(name).constData()), 0);
        else
            WriteBytes(name, "left");
    }
    // A separate open file, so its lock stands against the save even within one process. It stays
    // open until the save is over; closing it earlier would turn kept[0] into a plain leftover.
    const int held = open(QFile::encodeName(kept[0]).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    RecordFile file;
    ASSERT_TRUE(file.Open("record.sav"));
    ASSERT_TRUE(file.Lock());
    ASSERT_TRUE(WriteOne(file, 1, Filled(2)));
    file.Close();
    close(held);
    QStringList expected = kept + QStringList{"record.sav"};
    expected.sort();
    EXPECT_EQ(
        QDir(".").entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDir::Name),
        expected);
    // The link ending in .4 points at notes.txt, so this shows that the file behind a look-alike
    // was not touched either.
    EXPECT_EQ(ReadBytes("notes.txt"), QByteArray("left"));
}

TEST_F(FilesRecordFile, ASecondHardLinkIsNeverWrittenThrough) {
    // record.sav is a second name of another file: a save replaces it where the folder takes
    // a new file, and otherwise refuses; the other file never changes. A small file comes
    // along after the table, a big one stays where it is.
    struct Case {
        const char* what;
        qint64 size;
        bool folderWritable;
    };
    const Case cases[] = {
        {"small, writable folder", 120, true},
        {"over a mebibyte, writable folder", (2 << 20) + 7, true},
        {"small, folder that takes no new file", 120, false},
    };
    ASSERT_TRUE(QDir().mkdir("elsewhere"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove("record.sav");
        QFile::remove("elsewhere/notes");
        QByteArray notes(c.size, 'n');
        notes[0] = 'N';
        WriteBytes("elsewhere/notes", notes);
        // Writable by all, so that a refusal cannot come from the permissions of the file itself.
        ASSERT_EQ(chmod("elsewhere/notes", 0666), 0);
        ASSERT_EQ(link("elsewhere/notes", "record.sav"), 0);
        ASSERT_EQ(chmod(".", c.folderWritable ? 0777 : 0555), 0);
        // Root may make files anywhere: the write runs as a user who gave up root.
        const pid_t pid = fork();
        if (pid == 0) {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(90);
            _exit(WriteFirst(Filled(4)));
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The folder must be writable again before the next round removes record.sav, and for
        // root's second save below.
        chmod(".", 0755);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(ReadBytes("elsewhere/notes"), notes) << "the other file changed";
        if (geteuid() == 0 && c.folderWritable) {
            // The file is root's, which nobody's save cannot give a new one: refused too.
            EXPECT_EQ(WEXITSTATUS(status), 10 + int(FileError::HardLinked));
            EXPECT_EQ(WriteFirst(Filled(4)), 0) << "root may replace it";
        } else if (!c.folderWritable) {
            EXPECT_EQ(WEXITSTATUS(status), 10 + int(FileError::HardLinked));
            EXPECT_EQ(ReadBytes("record.sav"), notes);
            // The refused file still has two names and its old contents, so the checks below,
            // which expect a replacement, do not apply.
            continue;
        } else {
            // Reached when an ordinary user runs the tests: the file is then the saver's own and
            // can be replaced.
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
        EXPECT_EQ(ReadBytes("elsewhere/notes"), notes) << "the other file changed";
        // One link left means record.sav no longer shares its file with elsewhere/notes.
        EXPECT_EQ(StatOf("record.sav").st_nlink, 1u);
        // The small file keeps its remaining 70 bytes after the record. The one over a mebibyte is
        // replaced by the 50 bytes of the record alone, its old contents staying under the other
        // name.
        EXPECT_EQ(ReadBytes("record.sav"),
                  Bytes(Filled(4)) + (c.size < (1 << 20) ? notes.mid(50) : QByteArray()));
        EXPECT_EQ(
            QDir(".").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
            (QStringList{"elsewhere", "record.sav"}));
    }
}

TEST_F(FilesRecordFile, AFolderDeletedUnderTheGameIsToldAsSuch) {
    // The process steps into the folder and removes it from within, so its current directory no
    // longer has a name and a new file cannot be made there.
    ASSERT_TRUE(QDir().mkdir("game"));
    ASSERT_EQ(chdir("game"), 0);
    ASSERT_EQ(rmdir("../game"), 0);
    RecordFile file;
    EXPECT_FALSE(file.Open("record.sav"));
    EXPECT_EQ(file.Error(), FileError::FolderGone);
    // Back to the scratch directory, so that what runs after this test has an existing current
    // directory again.
    ASSERT_EQ(chdir(".."), 0);
}

TEST_F(FilesTextFile, OnlyTheStartOfAHugeFileIsRead) {
    struct Case {
        qint64 size;
        qint64 limit;
        bool cut;
    };
    // The limit itself still fits: a file of exactly 1 << 20 bytes is not cut, and one byte more
    // is. With 10 bytes and a limit of 4, only 4 are read.
    const Case cases[] = {
        {qint64(1) << 30, 1 << 20, true},
        {1 << 20, 1 << 20, false},
        {(1 << 20) + 1, 1 << 20, true},
        {10, 4, true},
        {0, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        QFile::remove("help.txt");
        {
            QFile file("help.txt");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // resize fills the file with zero bytes, which contain no line end, so whatever is
            // read comes back as one line.
            ASSERT_TRUE(file.resize(c.size));
        }
        TextFile file;
        ASSERT_TRUE(file.Open("help.txt", c.limit));
        EXPECT_EQ(file.IsCut(), c.cut);
        const QByteArray line = file.ReadLine();
        // The length of that single line is the number of bytes read: the size of the file or the
        // limit, whichever is smaller.
        EXPECT_EQ(line.size(), std::min(c.size, c.limit));
        EXPECT_TRUE(file.AtEnd());
    }
}
