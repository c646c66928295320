#include "scores/ScoresSupport.h"

#include "scores/HighScores.h"

#include <QFileInfo>
#include <QStringList>

#include <csignal>
#include <optional>
#include <vector>

namespace {

// An old place: a name made from the score, rows = score / 100, a date of its own.
QByteArray OldPlace(int score) {
    return RawRecord("P" + QByteArray::number(score), score / 100, score, 40000 + score);
}

// "900 700 500" -> the stored places, "-" an empty (all-zero) place.
QByteArray Table(const QString& picture) {
    QByteArray bytes;
    for (const QString& token : picture.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        bytes += token == QLatin1String("-") ? EmptyRaw() : OldPlace(token.toInt());
    return bytes;
}

struct PromptLog {
    int calls = 0;
    QString prompt, title, defaultText;
};

NamePrompt Answering(PromptLog& log, std::optional<QString> answer) {
    return [&log, answer](const QString& prompt, const QString& title, const QString& def) {
        ++log.calls;
        log.prompt = prompt;
        log.title = title;
        log.defaultText = def;
        return answer.value_or(QString()); // no answer: the box was cancelled
    };
}

class ScoresSaveRecord : public ScoresDirTest {};

} // namespace

// The places before and after, as pictures: numbers are old places, "-" empty places, "NEW"
// the entry with the name the file must hold.
TEST_F(ScoresSaveRecord, EntersResultsAsTheTableSays) {
    struct Case {
        const char* what;
        std::optional<QString> before; // no file at all when absent
        qint32 lines, score;
        std::optional<QString> answer;
        bool asked;
        QString after; // "" means the file is as before (and empty if it was absent)
        QString storedName;
    };
    const QString ranked = QStringLiteral("900 700 500 300 100");
    const Case cases[] = {
        {"first entry, no file", std::nullopt, 1, 100, QStringLiteral("Tom"), true,
         QStringLiteral("NEW - - - -"), QStringLiteral("Tom")},
        {"0 points, no file", std::nullopt, 0, 0, QStringLiteral("x"), false, QString(), {}},
        {"0 points", ranked, 3, 0, QStringLiteral("x"), false, QString(), {}},
        {"negative points, empty file",
         QString(),
         0,
         -5,
         QStringLiteral("x"),
         false,
         QString(),
         {}},
        {"tie with place 5", ranked, 1, 100, QStringLiteral("x"), false, QString(), {}},
        {"700 lands below the stored 700", ranked, 7, 700, QStringLiteral("Amy"), true,
         QStringLiteral("900 700 NEW 500 300"), QStringLiteral("Amy")},
        {"best of all", ranked, 10, 1000, QStringLiteral("Amy"), true,
         QStringLiteral("NEW 900 700 500 300"), QStringLiteral("Amy")},
        {"just beats place 5", ranked, 1, 101, QStringLiteral("Amy"), true,
         QStringLiteral("900 700 500 300 NEW"), QStringLiteral("Amy")},
        {"cancelled name box", ranked, 10, 1000, std::nullopt, true,
         QStringLiteral("NEW 900 700 500 300"), QStringLiteral("          ")},
        {"twelve letters", ranked, 10, 1000, QStringLiteral("ABCDEFGHIJKL"), true,
         QStringLiteral("NEW 900 700 500 300"), QStringLiteral("ABCDEFGHIJ")},
        {"the default name", ranked, 10, 1000, QStringLiteral("匿名"), true,
         QStringLiteral("NEW 900 700 500 300"), QStringLiteral("匿名")},
        {"six Chinese characters", ranked, 10, 1000, QStringLiteral("一二三四五六"), true,
         QStringLiteral("NEW 900 700 500 300"), QStringLiteral("一二三四五")},
        {"empty places below", QStringLiteral("900 -"), 2, 200, QStringLiteral("Amy"), true,
         QStringLiteral("900 NEW - - -"), QStringLiteral("Amy")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(QStringLiteral("record.sav"));
        const QByteArray before = c.before ? Table(*c.before) : QByteArray();
        if (c.before)
            WriteFile(before);

        PromptLog log;
        SaveRecord(c.lines, c.score, Answering(log, c.answer));

        EXPECT_EQ(log.calls, c.asked ? 1 : 0);
        ASSERT_TRUE(QFileInfo::exists(QStringLiteral("record.sav")));
        if (c.after.isEmpty()) {
            EXPECT_EQ(ReadFile().toHex(' '), before.toHex(' '));
            continue;
        }
        QByteArray expected;
        for (const QString& token : c.after.split(QLatin1Char(' '))) {
            if (token == QLatin1String("NEW"))
                expected += RawRecord(IconvGbk(c.storedName), c.lines, c.score, TodayAsStored());
            else
                expected += Table(token);
        }
        EXPECT_EQ(ReadFile().size(), 250);
        EXPECT_EQ(ReadFile().toHex(' '), expected.toHex(' '));
    }
}

TEST_F(ScoresSaveRecord, AsksOnceWithTheGamesWords) {
    PromptLog log;
    SaveRecord(1, 100, Answering(log, QStringLiteral("Tom")));
    ASSERT_EQ(log.calls, 1);
    EXPECT_EQ(log.prompt,
              QStringLiteral("恭喜您!\r\n您已经闯入我们的龙虎榜\r\n请输入您的尊姓大名"));
    EXPECT_EQ(log.title, QStringLiteral("恭喜恭喜"));
    EXPECT_EQ(log.defaultText, QStringLiteral("匿名"));
}

TEST_F(ScoresSaveRecord, ShortAndLongFiles) {
    // Two places and the first 20 bytes of a third: the cut place reads as empty, and the
    // file holds five whole places afterwards.
    WriteFile(Table(QStringLiteral("900 700")) + QByteArray(20, '\x41'));
    PromptLog log;
    SaveRecord(8, 800, Answering(log, QStringLiteral("Amy")));
    EXPECT_EQ(ReadFile().toHex(' '),
              (Table(QStringLiteral("900")) + RawRecord("Amy", 8, 800, TodayAsStored()) +
               Table(QStringLiteral("700 - -")))
                  .toHex(' '));

    // Bytes after the fifth place are left alone.
    const QByteArray tail(70, '\xab');
    WriteFile(Table(QStringLiteral("900 700 500 300 100")) + tail);
    SaveRecord(8, 800, Answering(log, QStringLiteral("Amy")));
    EXPECT_EQ(ReadFile().toHex(' '),
              (Table(QStringLiteral("900")) + RawRecord("Amy", 8, 800, TodayAsStored()) +
               Table(QStringLiteral("700 500 300")) + tail)
                  .toHex(' '));
}

TEST_F(ScoresSaveRecord, UnwritableFileKeepsItsTable) {
    const QByteArray before = Table(QStringLiteral("900 700 500"));
    WriteFile(before);
    ASSERT_TRUE(QFile::setPermissions(QStringLiteral("record.sav"),
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // The folder must let an unprivileged child in.
    ASSERT_TRUE(QFile::setPermissions(m_dir.Path(), QFile::ReadOwner | QFile::WriteOwner |
                                                        QFile::ExeOwner | QFile::ReadOther |
                                                        QFile::ExeOther));
    // Root writes read-only files, so the entry runs in a child that is no longer root.
    const int asked = RunInChild(
        [] {
            PromptLog log;
            SaveRecord(9, 950, Answering(log, QStringLiteral("Amy")));
            return log.calls;
        },
        true);
    EXPECT_EQ(asked, 0) << "90 means the child could not give up root";
    EXPECT_EQ(ReadFile().toHex(' '), before.toHex(' '));
}

TEST_F(ScoresSaveRecord, FailingGrowthLeavesTheOldPlaces) {
    // Three places, and a file size limit that stops the write of places 3 to 5 halfway:
    // the file must come back as it was, not half moved.
    const QByteArray before = Table(QStringLiteral("900 700 500"));
    WriteFile(before);
    const int calls = RunInChild(
        [] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{175, 175};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 91;
            PromptLog log;
            SaveRecord(6, 600, Answering(log, QStringLiteral("Amy")));
            return log.calls;
        },
        false);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ReadFile().toHex(' '), before.toHex(' '));
}

TEST_F(ScoresSaveRecord, UnusableFilesDoNotStopTheGame) {
    // record.sav as a folder: nothing can be read or written.
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("record.sav")));
    PromptLog log;
    SaveRecord(1, 100, Answering(log, QStringLiteral("Tom")));
    EXPECT_EQ(log.calls, 0);
    EXPECT_TRUE(QFileInfo(QStringLiteral("record.sav")).isDir());
    EXPECT_EQ(ReadPhbTable()[0].Score, 0);
    ASSERT_TRUE(QDir().rmdir(QStringLiteral("record.sav")));

    // A device that takes no bytes at all.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), QStringLiteral("record.sav")));
    SaveRecord(1, 100, Answering(log, QStringLiteral("Tom")));
    EXPECT_EQ(ReadPhbTable()[0].Score, 0);
}
