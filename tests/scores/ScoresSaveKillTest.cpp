// A save killed at each of its system calls, by strace's fault injection: record.sav always
// holds the old table or the new one, never a mix, and the next save leaves the folder as it
// was but for record.sav: nothing that a killed save made stays behind.
#include "ScoresSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <map>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Folder {
    Own,            // the save replaces the file with a new one
    ReadOnly,       // the save runs as nobody and must write record.sav in place
    StickyOfOthers, // nobody saves into root's writable file in a sticky folder: in place
};

struct Case {
    const char* what;
    QByteArray before;
    QByteArray score;
    Folder folder;
};

class ScoresSaveKill : public ScoresDirTest {
protected:
    void SetUp() override {
        ScoresDirTest::SetUp();
        if (HasFatalFailure())
            return;
        if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
            GTEST_SKIP() << "strace is not installed";
        // The saving program runs from the scratch folder: nobody may be unable to enter the
        // build's folder (a checkout under /root, say).
        chmod(m_dir.Path().toLocal8Bit().constData(), 0755);
        m_program = m_dir.Path() + QStringLiteral("/scores_save_one");
        ASSERT_TRUE(QFile::copy(QStringLiteral(PELMORA_SAVE_ONE), m_program));
        for (int score : {900, 700, 500, 300, 100})
            m_full += RawRecord("P" + QByteArray::number(score), score / 100, score, 40000);
    }

    // Runs the saving process under strace with the options given; its exit code, or 137
    // when it was killed.
    int RunSave(const QStringList& straceOptions, const QByteArray& score,
                const QString& user) const {
        QProcess process;
        QStringList arguments = {QStringLiteral("-f"), QStringLiteral("-qq")};
        if (!user.isEmpty())
            arguments << QStringLiteral("-u") << user;
        arguments << straceOptions << m_program << QString::fromLatin1(score)
                  << QStringLiteral("Kill测试");
        // The leak checker of a sanitizer build cannot work under strace, and leaks are not
        // what this test looks for.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) +
                               QStringLiteral(":detect_leaks=0"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("strace"), arguments);
        if (!process.waitForFinished(60000))
            return -1;
        // strace dies of the signal that killed the process it runs.
        return process.exitStatus() == QProcess::CrashExit ? 137 : process.exitCode();
    }

    // Runs the saving process without strace, as nobody when asked; its exit code.
    int RunPlainSave(const QByteArray& score, bool asNobody) const {
        QProcess process;
        QStringList arguments;
        if (asNobody)
            arguments << QStringLiteral("--as") << QStringLiteral("65534:65534");
        arguments << QString::fromLatin1(score) << QStringLiteral("Next");
        process.start(m_program, arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }

    void KillAtEachStep(const Case& c);

    QString m_program;
    QByteArray m_full; // a full table
    int m_kills = 0;
    int m_leftovers = 0;
};

struct KillPoint {
    QString call;
    int nth; // the nth call of its kind in the process, from 1
};

// The file and descriptor calls that the save makes once it first names record.sav: each is
// a moment at which a kill is tried.
std::vector<KillPoint> KillPoints(const QString& logName) {
    QFile log(logName);
    std::vector<KillPoint> points;
    if (!log.open(QIODevice::ReadOnly))
        return points;
    static const QRegularExpression callLine(QStringLiteral("^\\d+\\s+(\\w+)\\("));
    std::map<QString, int> seen;
    bool saving = false;
    while (!log.atEnd()) {
        const QString line = QString::fromLatin1(log.readLine());
        const QRegularExpressionMatch match = callLine.match(line);
        if (!match.hasMatch())
            continue;
        const QString call = match.captured(1);
        const int nth = ++seen[call];
        saving = saving || line.contains(QStringLiteral("record.sav"));
        if (saving && call != QStringLiteral("exit_group"))
            points.push_back({call, nth});
    }
    return points;
}

} // namespace

// One case: a run to the end, then a run killed at each file or descriptor call it made.
void ScoresSaveKill::KillAtEachStep(const Case& c) {
    SCOPED_TRACE(c.what);
    // Each case has a folder of its own, which nothing empties between the runs: what a
    // killed save leaves there is seen by the runs after it.
    const QString folder = m_dir.Path() + QStringLiteral("/") + QString::fromLatin1(c.score) +
                           QStringLiteral("-") + QString::number(int(c.folder));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QDir::setCurrent(folder));
    const QString user = c.folder == Folder::Own ? QString() : QStringLiteral("nobody");
    const auto prepare = [&] {
        chmod(".", 0755);
        WriteFile(c.before);
        chmod("record.sav", 0666);
        chmod(".", c.folder == Folder::ReadOnly         ? 0555
                   : c.folder == Folder::StickyOfOthers ? 01777
                                                        : 0755);
    };
    // The folder's names as one text, which a failure prints readably.
    const auto entries = [] {
        return QDir(".")
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            .join(QLatin1Char(' '))
            .toStdString();
    };
    // One run to the end gives the new table and the calls to kill at.
    prepare();
    const QString logName =
        m_dir.Path() + QStringLiteral("/../kill-trace-") + QFileInfo(m_dir.Path()).fileName();
    ASSERT_EQ(RunSave({QStringLiteral("-o"), logName, QStringLiteral("-e"),
                       QStringLiteral("trace=%file,%desc")},
                      c.score, user),
              0);
    const QByteArray after = ReadFile();
    ASSERT_NE(after, c.before);
    ASSERT_EQ(after.size(), std::max<qsizetype>(250, c.before.size()));
    ASSERT_EQ(entries(), "record.sav");
    const std::vector<KillPoint> points = KillPoints(logName);
    QFile::remove(logName);
    ASSERT_GE(points.size(), 8u);

    int keptOld = 0;
    int keptNew = 0;
    for (const KillPoint& point : points) {
        const std::string where = point.call.toStdString() + " #" + std::to_string(point.nth);
        prepare();
        const int code = RunSave(
            {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
             QStringLiteral("inject=%1:signal=KILL:when=%2").arg(point.call).arg(point.nth)},
            c.score, user);
        const QByteArray now = ReadFile();
        if (code == 137)
            ++m_kills;
        if (now == c.before)
            ++keptOld;
        else if (now == after)
            ++keptNew;
        else
            ADD_FAILURE() << "a torn table after a kill at " << where << ": "
                          << now.toHex(' ').toStdString();
        if (entries() != "record.sav")
            ++m_leftovers;
        // The next save, run to its end, clears what the killed one left.
        EXPECT_EQ(RunPlainSave("999", !user.isEmpty()), 0) << "after a kill at " << where;
        EXPECT_EQ(entries(), "record.sav") << "left after a kill at " << where;
    }
    // The kills fell both before and after the moment the new table took over.
    EXPECT_GT(keptOld, 0);
    EXPECT_GT(keptNew, 0);
    std::printf("%s: %zu steps killed at, old table kept %d, new table %d\n", c.what, points.size(),
                keptOld, keptNew);
    chmod(".", 0755);
    ASSERT_TRUE(QDir::setCurrent(m_dir.Path()));
}

TEST_F(ScoresSaveKill, AKillAtAnyStepLeavesTheOldTableOrTheNew) {
    const Case cases[] = {
        {"37 bytes, the new result first", QByteArray(37, 'x'), "200", Folder::Own},
        {"a full table with a tail, the new result third", m_full + QByteArray(30, 't'), "600",
         Folder::Own},
    };
    for (const Case& c : cases)
        ASSERT_NO_FATAL_FAILURE(KillAtEachStep(c));
    std::printf("kills tried: %d, leaving a file that the next save removed: %d\n", m_kills,
                m_leftovers);
    EXPECT_GT(m_kills, 20);
}

// The saves in place, as another user than the folder's or the file's owner.
TEST_F(ScoresSaveKill, AKillAtAnyStepAsAnotherUserLeavesTheOldTableOrTheNew) {
    if (geteuid() != 0)
        GTEST_SKIP() << "strace runs the save as nobody (-u) only for root";
    const Case cases[] = {
        {"a folder that takes no new file", m_full, "800", Folder::ReadOnly},
        {"another user's file in a sticky folder", m_full, "800", Folder::StickyOfOthers},
    };
    for (const Case& c : cases)
        ASSERT_NO_FATAL_FAILURE(KillAtEachStep(c));
    std::printf("kills tried: %d, leaving a file that the next save removed: %d\n", m_kills,
                m_leftovers);
    EXPECT_GT(m_kills, 20);
}
