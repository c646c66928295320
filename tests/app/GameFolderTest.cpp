#include "app/GameFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A home of its own with an installation beside it: the installed data files hold their
// own names, so that a test sees which file a game folder's entry leads to.
class AppGameFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        m_oldHome = qgetenv("HOME");
        m_oldDataHome = qgetenv("XDG_DATA_HOME");
        m_oldDir = QDir::currentPath();
        QDir root(m_root.path());
        for (const char* folder : {"home", "start", "installed"})
            root.mkdir(QString::fromUtf8(folder));
        for (const QString& name : InstalledDataFiles())
            Write(Installed(name), name.toUtf8());
        qputenv("HOME", Path("home").toUtf8());
        qunsetenv("XDG_DATA_HOME");
    }
    void TearDown() override {
        QDir::setCurrent(m_oldDir);
        qputenv("HOME", m_oldHome);
        if (m_oldDataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_oldDataHome);
    }

    QString Path(const QString& relative) const { return QDir(m_root.path()).filePath(relative); }
    QString Installed(const QString& name) const {
        return Path(QStringLiteral("installed/") + name);
    }
    QString DefaultFolder() const { return Path(QStringLiteral("home/.local/share/pelmora")); }

    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_root;
    QByteArray m_oldHome, m_oldDataHome;
    QString m_oldDir;
};

TEST_F(AppGameFolder, AStartFolderThatIsAGameFolderIsKept) {
    struct Case {
        const char* mark;
        bool kept;
    };
    for (const Case c :
         {Case{.mark = "record.sav", .kept = true}, Case{.mark = "help.txt", .kept = true},
          Case{.mark = "blockchm.wav", .kept = false}, Case{.mark = "notes.txt", .kept = false}}) {
        const QString start = Path(QStringLiteral("start-") + QString::fromUtf8(c.mark));
        QDir().mkpath(start);
        Write(QDir(start).filePath(QString::fromUtf8(c.mark)), "x");
        EXPECT_EQ(ChooseGameFolder(start), c.kept ? start : DefaultFolder()) << c.mark;
    }
}

TEST_F(AppGameFolder, ThePerUserFolderFollowsXdgDataHome) {
    struct Case {
        const char* dataHome; // nullptr: unset
        const char* expected; // below the temporary root
    };
    for (const Case c : {Case{.dataHome = nullptr, .expected = "home/.local/share/pelmora"},
                         Case{.dataHome = "", .expected = "home/.local/share/pelmora"},
                         Case{.dataHome = "data", .expected = "data/pelmora"}}) {
        if (!c.dataHome)
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME",
                    *c.dataHome ? Path(QString::fromUtf8(c.dataHome)).toUtf8() : QByteArray());
        EXPECT_EQ(ChooseGameFolder(Path("start")), Path(QString::fromUtf8(c.expected)))
            << (c.dataHome ? c.dataHome : "unset");
    }
}

TEST_F(AppGameFolder, AFirstStartMakesTheFolderWithEveryInstalledFile) {
    QDir::setCurrent(Path("start"));
    EXPECT_EQ(EnterGameFolder(Path("installed")), QString());
    EXPECT_EQ(QDir::currentPath(), DefaultFolder());
    for (const QString& name : InstalledDataFiles())
        EXPECT_EQ(Read(QDir(DefaultFolder()).filePath(name)), name.toUtf8()) << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(DefaultFolder()).filePath("record.sav")));
    EXPECT_TRUE(QDir(Path("start")).isEmpty());
}

TEST_F(AppGameFolder, AFilePutThereWinsAndAnOrphanedLinkIsRenewed) {
    const QDir folder(DefaultFolder());
    QDir().mkpath(folder.path());
    Write(folder.filePath("help.txt"), "my own help");
    Write(folder.filePath("record.sav"), "my scores");
    ASSERT_TRUE(QFile::link(Path("gone/blockjy.wav"), folder.filePath("blockjy.wav")));
    ASSERT_TRUE(PrepareGameFolder(folder.path(), Path("installed")));
    EXPECT_EQ(Read(folder.filePath("help.txt")), "my own help");
    EXPECT_EQ(Read(folder.filePath("record.sav")), "my scores");
    EXPECT_EQ(Read(folder.filePath("blockjy.wav")), "blockjy.wav");
    EXPECT_EQ(Read(folder.filePath("blockchm.wav")), "blockchm.wav");
}

TEST_F(AppGameFolder, AFolderThatCannotBeMadeLeavesTheGameWhereItStarted) {
    // A file where the data folder should be: nothing can be made below it.
    Write(Path("blocked"), "not a folder");
    qputenv("XDG_DATA_HOME", Path("blocked").toUtf8());
    QDir::setCurrent(Path("start"));
    const QString problem = EnterGameFolder(Path("installed"));
    EXPECT_TRUE(problem.contains(QStringLiteral("cannot use the game folder")))
        << problem.toStdString();
    EXPECT_EQ(QDir::currentPath(), Path("start"));
}

TEST_F(AppGameFolder, AProgramThatIsNotInstalledChoosesNothing) {
    // The test program lives in the build folder, which has no installed data beside it.
    EXPECT_EQ(InstalledDataFolder(), QString());
}

} // namespace
