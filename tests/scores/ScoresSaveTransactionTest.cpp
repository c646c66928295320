// Saving a result as other copies of the game save theirs, and when the file cannot take it.
#include "ScoresSupport.h"

#include "scores/HighScores.h"

#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <random>
#include <vector>

#include <sys/stat.h>

namespace {

// Runs SaveRecord and ClearPhbTable in forked child processes against the one record.sav of the
// scratch folder, to see what concurrent and failing saves leave behind. Children hand their
// result back as an exit status, while the parent sets up the file beforehand and judges it
// afterwards. Where saves succeed, the table read back must equal BestFive of the stored and new
// results. Where they fail, the FileError must name the cause and a regular file must keep its
// bytes. The last test needs no file and checks only the wording built from each FileError.
class ScoresSaveTransaction : public ScoresDirTest {};

// The five places of record.sav as "name score" words, for messages that read well.
QString Places() {
    QStringList words;
    // A place reads as name, colon, score, for example Ann:200. The tests compare this text with
    // what BestFive returns, so both must keep one format.
    for (const PhbRecord& place : ReadPhbTable())
        words << place.Name.trimmed() + QLatin1Char(':') + QString::number(place.Score);
    return words.join(QLatin1Char(' '));
}

// A copy of the game in a child process: it reaches its game over, says so on ready, and
// answers its name prompt only when a byte arrives on go.
pid_t StartCopyWaitingAtThePrompt(const Result& result, int ready, int go) {
    // Only the parent returns from here, with the child's pid or -1 when fork fails, which the
    // caller's ASSERT_GT catches. The child has to end in this function, or it would go on running
    // the test a second time.
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const FileError error = SaveRecord(
        result.score / 100, result.score, [&](const QString&, const QString&, const QString&) {
            char byte = 'p';
            // The ready byte is sent from inside the prompt callback, so its arrival proves that
            // the prompt is open. Reading go then blocks the save at that point until the parent
            // answers. Status 80 marks a failed exchange over the pipes.
            if (write(ready, &byte, 1) != 1 || read(go, &byte, 1) != 1)
                _exit(80);
            return QString::fromLatin1(result.name);
        });
    _exit(int(error));
}

// Gives -1 when the wait fails or a signal killed the child, a value no normal exit status can
// have, so a crash cannot pass for a success.
int ExitCode(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

TEST_F(ScoresSaveTransaction, TwoCopiesWithOpenPromptsKeepBothResults) {
    struct Case {
        const char* what;
        std::vector<Result> stored;
        Result first, second; // the order in which the prompts are answered
    };
    // Each result must be good enough for the stored table when its prompt opens, or no ready byte
    // would come. In the pushed-out case 200 beats the stored 100, but once 800 is saved the table
    // is 900 800 700 500 300. Bob's 200 then drops out, and his copy must still exit with 0.
    const Case cases[] = {
        {"higher answers first", {}, {200, "Ann"}, {100, "Bob"}},
        {"lower answers first", {}, {100, "Bob"}, {200, "Ann"}},
        {"both into the middle of a full table",
         {{900, "P900"}, {700, "P700"}, {500, "P500"}, {300, "P300"}, {100, "P100"}},
         {600, "Ann"},
         {400, "Bob"}},
        {"the second is pushed out meanwhile",
         {{900, "P900"}, {700, "P700"}, {500, "P500"}, {300, "P300"}, {100, "P100"}},
         {800, "Ann"},
         {200, "Bob"}},
        {"equal scores: the one saved first stays above", {}, {300, "Ann"}, {300, "Bob"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray before;
        for (const Result& r : c.stored)
            before += RawRecord(r.name, r.score / 100, r.score, 40000);
        WriteFile(before);

        int ready[2], goFirst[2], goSecond[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(goFirst), 0);
        ASSERT_EQ(pipe(goSecond), 0);
        const pid_t first = StartCopyWaitingAtThePrompt(c.first, ready[1], goFirst[0]);
        const pid_t second = StartCopyWaitingAtThePrompt(c.second, ready[1], goSecond[0]);
        ASSERT_GT(first, 0);
        ASSERT_GT(second, 0);
        // Both prompts are open before either is answered.
        char bytes[2];
        // Both children write to the same pipe and either may come first, so the parent only
        // counts two bytes and does not care whose they are.
        ASSERT_EQ(read(ready[0], bytes, 1), 1);
        ASSERT_EQ(read(ready[0], bytes + 1, 1), 1);
        ASSERT_EQ(write(goFirst[1], "g", 1), 1);
        // Waiting for the first copy to exit before answering the second fixes the order of the
        // saves. The second copy opened its prompt on the older table, so it passes only if its
        // save keeps what the first has written since.
        EXPECT_EQ(ExitCode(first), 0);
        ASSERT_EQ(write(goSecond[1], "g", 1), 1);
        EXPECT_EQ(ExitCode(second), 0);
        for (int fd : {ready[0], ready[1], goFirst[0], goFirst[1], goSecond[0], goSecond[1]})
            close(fd);

        // Appended in the order they were saved, which the case with equal scores rests on: Ann's
        // 300 goes in before Bob's 300.
        std::vector<Result> all = c.stored;
        all.push_back(c.first);
        all.push_back(c.second);
        EXPECT_EQ(Places(), BestFive(all));
        // Five places of 50 bytes, even when the file began empty and only two results went in.
        EXPECT_EQ(ReadFile().size(), 250);
    }
}

TEST_F(ScoresSaveTransaction, ManyCopiesSavingAtOnceKeepTheBestFive) {
    // Eight copies save twelve results each as fast as they can; the table ends as the best
    // five of all, whatever the interleaving. Scores are all different, so the order is one.
    constexpr int Copies = 8;
    constexpr int Each = 12;
    std::vector<int> scores(Copies * Each);
    // The 96 scores run from 100 to 100 + 7 * 95 = 765 in steps of 7, so the table must end with
    // 765, 758, 751, 744 and 737.
    for (std::size_t i = 0; i < scores.size(); ++i)
        scores[i] = int(100 + 7 * i);
    // The fixed seed deals the scores out to the copies the same way on each run; only the timing
    // of the processes varies.
    std::shuffle(scores.begin(), scores.end(), std::mt19937(12345));
    std::vector<pid_t> children;
    for (int copy = 0; copy < Copies; ++copy) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int k = 0; k < Each; ++k) {
                // Each copy takes its own slice of twelve, for example copy 2 the indexes 24 to
                // 35, so no score is saved twice.
                const int score = scores[std::size_t(copy * Each + k)];
                const QString name = QStringLiteral("C%1").arg(score);
                // A result too low for the table must also give None, so a copy counts as failed
                // only when a save reports an error.
                if (SaveRecord(1, score, [&](auto&&...) { return name; }) != FileError::None)
                    _exit(1);
            }
            // Without this exit the child would carry on with the outer loop and fork copies of
            // its own.
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children)
        EXPECT_EQ(ExitCode(pid), 0);
    std::vector<Result> all;
    for (int score : scores)
        all.push_back({score, "C" + QByteArray::number(score)});
    EXPECT_EQ(Places(), BestFive(all));
}

TEST_F(ScoresSaveTransaction, AResultThatCannotBeStoredIsReportedWithItsReason) {
    struct Case {
        const char* what;
        std::function<void()> prepare; // in the parent, as root
        // Root may write a file whatever its mode bits say, so the read-only cases mean something
        // only in a child that has given root up.
        bool dropRoot;
        rlim_t sizeLimit; // 0: none
        int score;
        FileError error;
        bool asked;
    };
    const QByteArray table = RawRecord("P900", 9, 900, 40000) + RawRecord("P500", 5, 500, 40000);
    const auto readOnlyFile = [&] {
        WriteFile(table);
        chmod("record.sav", 0444);
        chmod(".", 0755);
    };
    // With the folder at 0555 the child can still enter it and read the table, but can neither
    // write the file nor create another beside it.
    const auto readOnlyFolder = [&] {
        WriteFile(table);
        chmod("record.sav", 0444);
        chmod(".", 0555);
    };
    // With a limit of 200 bytes the stored 100 bytes fit but a whole table of 250 does not, so the
    // failure comes only after the name was asked for. The cases with 0 points expect None even on
    // an unusable file, because there is nothing to store.
    const Case cases[] = {
        {"read-only file", readOnlyFile, true, 0, 600, FileError::ReadOnly, false},
        {"read-only file and folder", readOnlyFolder, true, 0, 600, FileError::ReadOnly, false},
        {"read-only, but the result would not enter", readOnlyFile, true, 0, 0, FileError::None,
         false},
        {"a folder", [] { mkdir("record.sav", 0755); }, false, 0, 600, FileError::NotAFile, false},
        {"a FIFO", [] { mkfifo("record.sav", 0644); }, false, 0, 600, FileError::NotAFile, false},
        {"a folder and no points", [] { mkdir("record.sav", 0755); }, false, 0, 0, FileError::None,
         false},
        {"the disk fills while the name is typed", [&] { WriteFile(table); }, false, 200, 600,
         FileError::DiskFull, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chmod(".", 0755);
        // The case before may have left a file, a FIFO or a folder. The first call removes the
        // former two and rmdir the folder; the call that does not fit just fails.
        QFile::remove("record.sav");
        rmdir("record.sav");
        c.prepare();
        struct stat beforeInfo {};
        const bool existed = stat("record.sav", &beforeInfo) == 0;
        // Only a regular file is read, since opening a FIFO for reading would wait for a writer.
        // The zeroed stat also counts as not regular if the call fails.
        const QByteArray before = S_ISREG(beforeInfo.st_mode) ? ReadFile() : QByteArray();
        const int outcome = RunInChild(
            [&] {
                // Going over the size limit raises SIGXFSZ, which kills the process by default.
                // Ignored, it lets the write fail with an error that the save can report.
                std::signal(SIGXFSZ, SIG_IGN);
                if (c.sizeLimit != 0) {
                    const rlimit limit{c.sizeLimit, c.sizeLimit};
                    setrlimit(RLIMIT_FSIZE, &limit);
                }
                int asked = 0;
                const FileError error = SaveRecord(6, c.score, [&](auto&&...) {
                    ++asked;
                    return QStringLiteral("Amy");
                });
                // Packs both answers into one exit status: the tens carry the error and the units
                // the number of prompts, so a second prompt would show as well.
                return 10 * int(error) + asked;
            },
            c.dropRoot);
        chmod(".", 0755);
        EXPECT_NE(outcome, 90) << "the child could not give up root";
        EXPECT_EQ(outcome, 10 * int(c.error) + (c.asked ? 1 : 0));
        struct stat afterInfo {};
        ASSERT_EQ(stat("record.sav", &afterInfo) == 0, existed);
        // Compares only the kind of file, so a save that replaced the folder or the FIFO with a
        // regular file is caught.
        EXPECT_EQ(afterInfo.st_mode & S_IFMT, beforeInfo.st_mode & S_IFMT);
        if (S_ISREG(afterInfo.st_mode)) {
            EXPECT_EQ(ReadFile().toHex(' '), before.toHex(' '));
        }
    }
}

TEST_F(ScoresSaveTransaction, AClearThatCannotBeWrittenSaysWhyAndKeepsTheTable) {
    struct Case {
        const char* what;
        std::function<void()> prepare; // in the parent, as root
        bool dropRoot;
        rlim_t sizeLimit; // 0: none
        FileError error;
    };
    const QByteArray table = RawRecord("P900", 9, 900, 40000) + RawRecord("P500", 5, 500, 40000);
    const Case cases[] = {
        {"read-only file",
         [&] {
             WriteFile(table);
             chmod("record.sav", 0444);
         },
         true, 0, FileError::ReadOnly},
        {"a folder", [] { mkdir("record.sav", 0755); }, false, 0, FileError::NotAFile},
        {"a full disk", [&] { WriteFile(table); }, false, 200, FileError::DiskFull},
        {"a writable file", [&] { WriteFile(table); }, false, 0, FileError::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove("record.sav");
        rmdir("record.sav");
        c.prepare();
        const QByteArray before = ReadFile();
        const int outcome = RunInChild(
            [&] {
                std::signal(SIGXFSZ, SIG_IGN);
                if (c.sizeLimit != 0) {
                    const rlimit limit{c.sizeLimit, c.sizeLimit};
                    setrlimit(RLIMIT_FSIZE, &limit);
                }
                // Clearing asks for no name, so the status is the bare error code here, not ten
                // times it.
                return int(ClearPhbTable());
            },
            c.dropRoot);
        EXPECT_NE(outcome, 90) << "the child could not give up root";
        EXPECT_EQ(outcome, int(c.error));
        if (c.error == FileError::None) {
            // A cleared place is not all zero bytes: it holds the default name, 0 lines, 0 points
            // and today's date, the same in all five places.
            const QByteArray blank =
                RawRecord(IconvGbk(QStringLiteral("匿名")), 0, 0, TodayAsStored());
            EXPECT_EQ(ReadFile().toHex(' '), blank.repeated(5).toHex(' '));
        } else {
            EXPECT_EQ(ReadFile().toHex(' '), before.toHex(' '));
        }
    }
}

TEST(ScoresUnsavedResult, TheMessageNamesTheScoreAndTheReason) {
    struct Case {
        FileError error;
        QString reason;
    };
    const Case cases[] = {
        {FileError::ReadOnly, QStringLiteral("只读")},
        {FileError::NotAFile, QStringLiteral("不是一个普通文件")},
        {FileError::DiskFull, QStringLiteral("磁盘已满")},
        {FileError::Busy, QStringLiteral("另一个程序")},
        {FileError::Other, QStringLiteral("出错")},
        {FileError::FolderReadOnly, QStringLiteral("文件夹是只读的")},
        {FileError::ForeignLink, QStringLiteral("另一个用户建立的链接")},
    };
    QStringList reasons;
    for (const Case& c : cases) {
        const QString text = UnsavedResultText(1234, c.error);
        EXPECT_TRUE(text.startsWith(QStringLiteral("您的成绩（1234 分）未能保存：")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
        // Keeps the whole message. The score is 1234 in each of them, so two messages can differ
        // only through their cause, and a duplicate means that two causes share their words.
        reasons << text;
        // A clear that fails is told the same way, with the same reasons.
        const QString uncleared = UnclearedTableText(c.error);
        EXPECT_TRUE(uncleared.startsWith(QStringLiteral("排行榜未能清除：\r\n")))
            << uncleared.toStdString();
        EXPECT_TRUE(uncleared.contains(c.reason)) << uncleared.toStdString();
    }
    // Each cause is told in words of its own.
    reasons.removeDuplicates();
    EXPECT_EQ(reasons.size(), int(std::size(cases)));
    EXPECT_TRUE(UnsavedResultText(1, FileError::Busy).contains(QStringLiteral("取消")));
    EXPECT_NE(UnsavedResultText(1, FileError::ReadOnly), UnsavedResultText(1, FileError::DiskFull));
}
