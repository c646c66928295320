#include "app/GameFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <cstdlib>

namespace {

// A folder named by UTF-8 text, as a path of bytes, and back.
std::filesystem::path Bytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
QString Text(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

// A home of its own with an installation beside it: the installed data files hold their
// own names, so that a test sees which file a game folder's entry leads to.
class AppGameFolder : public ::testing::Test {
protected:
    // Also called by hand in a loop below, so it must work more than once on the same root: mkdir
    // on an existing folder only returns false, and Write truncates the installed files before
    // filling them again.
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
        // Leaves the temporary root first: m_root removes that tree when the fixture is destroyed,
        // and the process must not be standing in it then.
        QDir::setCurrent(m_oldDir);
        qputenv("HOME", m_oldHome);
        // qgetenv gives a null array only for an absent variable. One that was set to nothing
        // comes back empty but not null, and is put back as empty.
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

    // A failed ASSERT returns from this helper alone: the test is marked as failed, but the caller
    // goes on.
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Opening follows links, so the bytes are the target's. A missing file or a link to nothing
    // reads as empty, which no installed file does, since each holds its own name.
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
        EXPECT_EQ(Text(ChooseGameFolder(Bytes(start))), c.kept ? start : DefaultFolder()) << c.mark;
    }
}

TEST_F(AppGameFolder, ThePerUserFolderFollowsXdgDataHome) {
    struct Case {
        const char* dataHome; // nullptr: unset
        bool underRoot;       // the value is made absolute, below the temporary root
        const char* expected; // below the temporary root
    };
    for (const Case c :
         {Case{.dataHome = nullptr, .underRoot = false, .expected = "home/.local/share/pelmora"},
          Case{.dataHome = "", .underRoot = false, .expected = "home/.local/share/pelmora"},
          Case{.dataHome = "data", .underRoot = true, .expected = "data/pelmora"},
          // A relative value is ignored, as the XDG rules say.
          Case{.dataHome = "data", .underRoot = false, .expected = "home/.local/share/pelmora"},
          Case{
              .dataHome = "./data", .underRoot = false, .expected = "home/.local/share/pelmora"}}) {
        if (!c.dataHome)
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", c.underRoot ? Path(QString::fromUtf8(c.dataHome)).toUtf8()
                                                 : QByteArray(c.dataHome));
        EXPECT_EQ(Text(ChooseGameFolder(Bytes(Path("start")))), Path(QString::fromUtf8(c.expected)))
            << (c.dataHome ? c.dataHome : "unset") << (c.underRoot ? " (absolute)" : "");
    }
}

TEST_F(AppGameFolder, AFirstStartMakesTheFolderWithEveryInstalledFile) {
    QDir::setCurrent(Path("start"));
    const GameFolderNotice notice = EnterGameFolder(Path("installed"));
    // Both texts are empty when the folder could be used.
    EXPECT_EQ(notice.Message, QString());
    EXPECT_EQ(notice.Log, QString());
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
    ASSERT_EQ(PrepareGameFolder(Bytes(folder.path()), Bytes(Path("installed"))), QString());
    EXPECT_EQ(Read(folder.filePath("help.txt")), "my own help");
    EXPECT_EQ(Read(folder.filePath("record.sav")), "my scores");
    EXPECT_EQ(Read(folder.filePath("blockjy.wav")), "blockjy.wav");
    EXPECT_EQ(Read(folder.filePath("blockchm.wav")), "blockchm.wav");
}

// When the per-user folder cannot be made or used, the game plays where it started, writes
// nothing there for the folder, and the player is told why and where it plays.
TEST_F(AppGameFolder, AFolderThatCannotBeUsedLeavesTheGameWhereItStartedAndSaysWhy) {
    struct Case {
        const char* name;
        // Runs after SetUp, so it only has to spoil one thing in a working environment.
        std::function<void()> prepare;
        const char* why; // words of the message box
    };
    const std::vector<Case> cases = {
        {"HOME unset", [] { qunsetenv("HOME"); }, "HOME"},
        {"HOME relative", [] { qputenv("HOME", "home"); }, "HOME"},
        {"XDG_DATA_HOME a file",
         [this] {
             Write(Path("blocked"), "not a folder");
             qputenv("XDG_DATA_HOME", Path("blocked").toUtf8());
         },
         "不是文件夹"},
        {"the folder a link to nowhere",
         [this] {
             // Stops one level above the game folder, whose own name must stay free for the link.
             QDir().mkpath(Path("home/.local/share"));
             ASSERT_TRUE(QFile::link(Path("gone"), DefaultFolder()));
         },
         "指向不存在位置的链接"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets the fixture's full setup and teardown, so a spoiled HOME or
        // XDG_DATA_HOME does not reach the next one.
        SetUp();
        c.prepare();
        ASSERT_TRUE(QDir::setCurrent(Path("start")));
        const GameFolderNotice notice = EnterGameFolder(Path("installed"));
        EXPECT_TRUE(notice.Message.contains(QString::fromUtf8(c.why)))
            << notice.Message.toStdString();
        EXPECT_TRUE(notice.Message.contains(
            QStringLiteral("游戏改在启动时所在的文件夹 %1 中运行").arg(Path("start"))))
            << notice.Message.toStdString();
        EXPECT_TRUE(notice.Log.contains(QStringLiteral("cannot use the game folder")))
            << notice.Log.toStdString();
        EXPECT_TRUE(notice.Log.contains(Path("start"))) << notice.Log.toStdString();
        EXPECT_EQ(QDir::currentPath(), Path("start"));
        EXPECT_TRUE(QDir(Path("start")).isEmpty());
        // For the dangling link this shows that no folder was made through it at its target.
        EXPECT_FALSE(QFileInfo::exists(Path("gone")));
        TearDown();
        // The root is shared by all cases, so a link or file left behind would spoil the next;
        // SetUp makes home again. Removing "blocked" simply fails where no case made it.
        QDir(Path("home")).removeRecursively();
        QFile::remove(Path("blocked"));
    }
}

// Without HOME, an absolute XDG_DATA_HOME is still the per-user data folder.
TEST_F(AppGameFolder, AnAbsoluteXdgDataHomeNeedsNoHome) {
    qunsetenv("HOME");
    qputenv("XDG_DATA_HOME", Path("data").toUtf8());
    QDir::setCurrent(Path("start"));
    EXPECT_EQ(EnterGameFolder(Path("installed")).Message, QString());
    // Nothing made "data" beforehand, so entering the folder also has to create its missing
    // parent.
    EXPECT_EQ(QDir::currentPath(), Path("data/pelmora"));
}

TEST_F(AppGameFolder, AHomeAndAGameFolderNamedInGbkAreUsedAsTheyAre) {
    // "用户", "游戏" and "空" in GBK, as a player's folders are named in a zh_CN.GBK locale:
    // bytes that are no UTF-8, which no QString holds as they are.
    const std::filesystem::path root = Bytes(m_root.path());
    const std::filesystem::path home = root / "\xd3\xc3\xbb\xa7";
    const std::filesystem::path old = root / "\xd3\xce\xcf\xb7";
    const std::filesystem::path empty = root / "\xbf\xd5";
    for (const auto& folder : {home, old, empty})
        ASSERT_TRUE(std::filesystem::create_directory(folder));
    Write(Text(root / "start/record.sav"), "scores");
    std::filesystem::rename(root / "start/record.sav", old / "record.sav");
    ASSERT_EQ(setenv("HOME", home.c_str(), 1), 0);

    // An old game folder is played in as it is.
    std::filesystem::current_path(old);
    EXPECT_EQ(EnterGameFolder(Path("installed")).Message, QString());
    EXPECT_EQ(std::filesystem::current_path(), old);

    // From a folder that is none, the per-user folder is made in the home, and nowhere else.
    std::filesystem::current_path(empty);
    EXPECT_EQ(EnterGameFolder(Path("installed")).Message, QString());
    const std::filesystem::path made = home / ".local/share/pelmora";
    EXPECT_EQ(std::filesystem::current_path(), made);
    std::ifstream help(made / "help.txt");
    std::string text;
    std::getline(help, text);
    EXPECT_EQ(text, "help.txt");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root))
        names.push_back(entry.path().filename().native());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"home", "installed", "start", "\xbf\xd5",
                                               "\xd3\xc3\xbb\xa7", "\xd3\xce\xcf\xb7"}));
    EXPECT_TRUE(std::filesystem::is_empty(empty));
}

TEST_F(AppGameFolder, AProgramThatIsNotInstalledChoosesNothing) {
    // The test program lives in the build folder, which has no installed data beside it.
    EXPECT_EQ(InstalledDataFolder(), QString());
}

} // namespace
