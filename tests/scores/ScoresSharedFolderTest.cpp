// Two players, alice and bob, share one game folder: a sticky folder that everyone may write
// (like /tmp), or a folder of their group. Each case runs copies of the game as the two real
// users, one after another or all at once, and checks that every result that belongs in the
// top five is there, that nothing outside the folder changed, that the folder holds no
// leftovers, and that every message names its cause. The users are made by changing ids in
// the copies' processes, which needs root.
#include "ScoresSupport.h"

#include "scores/HighScores.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

constexpr gid_t Players = 61000;

struct Person {
    const char* name;
    uid_t uid;
    gid_t gid;
};
// Both are in the group players beside their own.
constexpr Person Alice{"alice", 61001, 61001};
constexpr Person Bob{"bob", 61002, 61002};

// Drops root for good in a forked child: the person's ids and groups.
bool Become(const Person& who) {
    const gid_t groups[] = {who.gid, Players};
    return setgroups(2, groups) == 0 && setgid(who.gid) == 0 && setuid(who.uid) == 0;
}

// What a file is, for telling whether it changed: its kind, owner, group, mode, inode and
// bytes (or, for a link, where it leads).
struct FileState {
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    ino_t inode = 0;
    QByteArray content;
    bool operator==(const FileState&) const = default;
};

std::optional<FileState> StateOf(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (lstat(name.constData(), &info) != 0)
        return std::nullopt;
    FileState state{info.st_mode, info.st_uid, info.st_gid, info.st_ino, {}};
    if (S_ISLNK(info.st_mode)) {
        state.content = QFile::encodeName(QFile::symLinkTarget(path));
    } else if (S_ISREG(info.st_mode)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            state.content = file.readAll();
    }
    return state;
}

// Every file and folder under root, by path.
std::map<QString, FileState> Snapshot(const QString& root) {
    std::map<QString, FileState> all;
    const QFileInfoList entries = QDir(root).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (const auto state = StateOf(entry.filePath()))
            all[entry.fileName()] = *state;
        if (entry.isDir() && !entry.isSymLink()) {
            for (const auto& [name, state] : Snapshot(entry.filePath()))
                all[entry.fileName() + QLatin1Char('/') + name] = state;
        }
    }
    return all;
}

// A folder's names as one text, which a failure prints readably.
std::string Names(const QString& folder) {
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name)
        .join(QLatin1Char(' '))
        .toStdString();
}

// The places of a table's bytes as "name:score" words.
QString PlacesOf(const QByteArray& table) {
    QStringList words;
    for (int place = 1; place <= PlaceCount; ++place) {
        RecordFile::Record bytes{};
        const QByteArray raw = table.mid((place - 1) * 50, 50);
        if (raw.size() == 50)
            std::copy(raw.cbegin(), raw.cend(), bytes.begin());
        const PhbRecord record = DecodePhbRecord(bytes);
        words << record.Name.trimmed() + QLatin1Char(':') + QString::number(record.Score);
    }
    return words.join(QLatin1Char(' '));
}

QByteArray TableOf(const std::vector<Result>& results) {
    QByteArray table;
    for (const Result& r : results)
        table += RawRecord(r.name, r.score / 100, r.score, 40000);
    return table;
}

// One copy of the game saving one result.
struct Save {
    const Person* who;
    int score;
    FileError error = FileError::None;
    const char* says = nullptr; // words of the message when the result is not stored
    // --window: the copy waits for a busy lock as the game's window does; --cancel: it gives
    // up waiting as soon as the box shows.
    QStringList options = {};
    // With --window, the box that comes up: another program's lock, a slow disk, or whichever
    // the machine's load makes (none, for a save that is quick).
    enum class Box { Lock, Disk, Any } box = Box::Lock;
};

// The longest the window of a copy may go without answering. The save itself keeps it
// answering within a few milliseconds; the margin is for a machine busy with other tests,
// and a save on the window's own thread froze it 800 ms and more for each sync on slow storage.
constexpr int MaxFreezeMs = 400;

// Another program holding the lock of record.sav: for some seconds, or (0) until the saves
// of the case are over.
struct LockHolder {
    const Person* who;
    int seconds;
};

struct SharedCase {
    const char* what;
    // Makes shared/ and what it holds, as root; alice's home beside it is made already.
    std::function<void()> prepare;
    std::vector<Result> stored; // the table in shared/record.sav before, if prepare made it
    std::vector<Save> saves;    // one after another, or all at once
    bool together = false;
    std::optional<LockHolder> holder = std::nullopt;
    bool slowFsync = false; // every fsync of the copies takes 800 ms
    // The owner, group and mode that record.sav keeps through every save.
    bool keepsOwnership = true;
    // record.sav carries an ACL entry that lets bob write it, and keeps it through every save.
    bool acl = false;
};

void PrintTo(const SharedCase& c, std::ostream* out) {
    *out << c.what;
}

void Make(const char* path, mode_t mode, uid_t uid, gid_t gid) {
    ASSERT_EQ(mkdir(path, 0700), 0) << path;
    ASSERT_EQ(chown(path, uid, gid), 0);
    ASSERT_EQ(chmod(path, mode), 0);
}

void Put(const char* path, const QByteArray& bytes, mode_t mode, uid_t uid, gid_t gid) {
    QFile file(QString::fromLatin1(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path;
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    ASSERT_EQ(chown(path, uid, gid), 0);
    ASSERT_EQ(chmod(path, mode), 0);
}

void LinkAs(const char* target, const char* path, const Person& owner) {
    ASSERT_EQ(symlink(target, path), 0);
    ASSERT_EQ(lchown(path, owner.uid, owner.gid), 0);
}

const std::vector<Result> Stored = {{900, "P900"}, {300, "P300"}};

// Runs a program as root for a test's preparation; false when it could not be run.
bool Run(const QString& program, const QStringList& arguments) {
    return QProcess::execute(program, arguments) == 0;
}

// The ACL of a file as getfacl prints it, without its comments.
QString AclOf(const QString& path) {
    QProcess getfacl;
    getfacl.start(QStringLiteral("getfacl"), {QStringLiteral("-cp"), path});
    getfacl.waitForFinished();
    return QString::fromUtf8(getfacl.readAllStandardOutput()).trimmed();
}

const QString BobMayWrite = QStringLiteral("user:%1:rw-").arg(Bob.uid);

// A folder of the group players, and alice's table in it that the group may write.
std::function<void()> GroupFolder(mode_t mode, const std::vector<Result>& table = Stored) {
    return [mode, table] {
        Make("shared", mode, 0, Players);
        Put("shared/record.sav", TableOf(table), 0664, Alice.uid, Players);
    };
}

const SharedCase Cases[] = {
    {"AnotherUsersLinkToAFileOfMine",
     [] {
         Make("shared", 01777, 0, 0);
         LinkAs("../alice/notes.txt", "shared/record.sav", Bob);
     },
     {},
     {{&Alice, 600, FileError::ForeignLink, "另一个用户建立的链接"}}},
    {"AnotherUsersDanglingLink",
     [] {
         Make("shared", 01777, 0, 0);
         LinkAs("../alice/new.sav", "shared/record.sav", Bob);
     },
     {},
     {{&Alice, 600, FileError::ForeignLink, "另一个用户建立的链接"}}},
    {"GroupFolder",
     GroupFolder(0775),
     Stored,
     {{&Bob, 600}, {&Alice, 800}, {&Bob, 700}, {&Alice, 100}, {&Bob, 650}}},
    {"GroupFolderWithSetgid",
     GroupFolder(02775),
     Stored,
     {{&Bob, 600}, {&Alice, 800}, {&Bob, 700}, {&Alice, 100}, {&Bob, 650}}},
    {"AnotherUsersWritableFileInAStickyFolder",
     [] {
         Make("shared", 01777, 0, 0);
         Put("shared/record.sav", TableOf(Stored), 0666, Bob.uid, Bob.gid);
     },
     Stored,
     {{&Alice, 600}, {&Bob, 800}, {&Alice, 700}}},
    {"AnotherUsersReadOnlyFileInAStickyFolder",
     [] {
         Make("shared", 01777, 0, 0);
         Put("shared/record.sav", TableOf(Stored), 0644, Bob.uid, Bob.gid);
     },
     Stored,
     {{&Alice, 600, FileError::ReadOnly, "没有写入它的权限"}, {&Bob, 800}}},
    {"LockHeldTenSecondsByAnotherProgram",
     GroupFolder(02775),
     Stored,
     {{&Alice, 600, FileError::None, nullptr, {"--window"}}},
     false,
     LockHolder{&Bob, 10}},
    {"LockHeldUntilThePlayerCancels",
     GroupFolder(02775),
     Stored,
     {{&Alice, 600, FileError::Busy, "您取消了等待", {"--window", "--cancel"}}},
     false,
     LockHolder{&Bob, 0}},
    {"AnAclLetsAnotherUserWriteMyTable",
     [] {
         Make("shared", 01777, 0, 0);
         Put("shared/record.sav", TableOf(Stored), 0644, Alice.uid, Alice.gid);
         ASSERT_TRUE(Run(QStringLiteral("setfacl"),
                         {QStringLiteral("-m"), BobMayWrite, QStringLiteral("shared/record.sav")}));
     },
     Stored,
     {{&Alice, 600}, {&Bob, 800}, {&Alice, 700}, {&Bob, 650}},
     false,
     std::nullopt,
     false,
     true,
     true},
    {"AFreshSetgidGroupFolderWithUmask022",
     [] { Make("shared", 02775, 0, Players); },
     {},
     {{&Alice, 600, FileError::None, nullptr, {"--umask", "022"}},
      {&Bob, 800, FileError::None, nullptr, {"--umask", "022"}},
      {&Alice, 700, FileError::None, nullptr, {"--umask", "022"}},
      {&Bob, 650, FileError::None, nullptr, {"--umask", "022"}}}},
    {"SlowStorageWithTheWindows",
     GroupFolder(02775),
     Stored,
     {{&Alice, 600, FileError::None, nullptr, {"--window"}, Save::Box::Disk},
      {&Bob, 700, FileError::None, nullptr, {"--window"}, Save::Box::Disk}},
     false,
     std::nullopt,
     true},
    {"AFolderCrowdedWithAnotherUsersTemporaryNames",
     [] {
         Make("shared", 01777, 0, 0);
         Put("shared/record.sav", TableOf(Stored), 0666, Alice.uid, Alice.gid);
         // Bob's files named as the game's temporary files were and are, alice's first few
         // names among them: her save takes one of the others.
         for (int i = 0; i < 100000; ++i) {
             const QByteArray name =
                 i < 6 ? "shared/.record.sav." + QByteArray::number(Alice.uid) + '.' +
                             QByteArray::number(i)
                       : "shared/.record.sav." + QByteArray::number(i, 36).rightJustified(6, '0');
             const int fd = open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
             ASSERT_GE(fd, 0) << name.constData();
             ASSERT_EQ(fchown(fd, Bob.uid, Bob.gid), 0);
             close(fd);
         }
     },
     Stored,
     {{&Alice, 600, FileError::None, nullptr, {"--window"}, Save::Box::Any},
      {&Bob, 800, FileError::None, nullptr, {"--window"}, Save::Box::Any},
      {&Alice, 700, FileError::None, nullptr, {"--window"}, Save::Box::Any}}},
    {"FiveCopiesOnSlowStorage",
     GroupFolder(0775, {{50, "P50"}}),
     {{50, "P50"}},
     {{&Alice, 510}, {&Bob, 520}, {&Alice, 530}, {&Bob, 540}, {&Alice, 550}},
     true,
     std::nullopt,
     true},
};

class ScoresSharedFolder : public ::testing::TestWithParam<SharedCase> {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "two users need root to be made";
        ASSERT_TRUE(m_dir.Entered());
        // The users must reach their folders: the scratch folder is private to root.
        ASSERT_EQ(chmod(".", 0755), 0);
        Make("alice", 0755, Alice.uid, Alice.gid);
        Put("alice/notes.txt", QByteArray("Alice's notes, a line of her own.\n").repeated(20), 0644,
            Alice.uid, Alice.gid);
    }

    // Starts the saving program as who in shared/.
    static std::unique_ptr<QProcess> Start(const Save& save, bool slowFsync) {
        auto process = std::make_unique<QProcess>();
        process->setWorkingDirectory(QStringLiteral("shared"));
        QStringList arguments{
            QStringLiteral("--as"),
            QStringLiteral("%1:%2:%3").arg(save.who->uid).arg(save.who->gid).arg(Players)};
        QStringList own = save.options;
        own.removeAll(QStringLiteral("--window"));
        arguments << own << QString::number(save.score)
                  << QString::fromLatin1(save.who->name) + QString::number(save.score);
        QString program = save.options.contains(QStringLiteral("--window"))
                              ? QStringLiteral(PELMORA_SAVE_ONE_WINDOW)
                              : QStringLiteral(PELMORA_SAVE_ONE);
        if (slowFsync) {
            // Only fsync stops the copy (seccomp-bpf), so that the tracing itself slows nothing
            // else down.
            arguments = QStringList{QStringLiteral("-f"),
                                    QStringLiteral("--seccomp-bpf"),
                                    QStringLiteral("-e"),
                                    QStringLiteral("trace=fsync"),
                                    QStringLiteral("-qq"),
                                    QStringLiteral("-o"),
                                    QStringLiteral("/dev/null"),
                                    QStringLiteral("-e"),
                                    QStringLiteral("inject=fsync:delay_enter=800000"),
                                    program} +
                        arguments;
            program = QStringLiteral("strace");
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The leak checker of a sanitizer build cannot work under strace.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) +
                               QStringLiteral(":detect_leaks=0"));
        process->setProcessEnvironment(environment);
        process->start(program, arguments);
        return process;
    }

    // Waits for a save to end and checks what it said.
    static void Finish(QProcess& process, const Save& save) {
        SCOPED_TRACE(std::string(save.who->name) + " " + std::to_string(save.score));
        // Generous: five copies on slow storage on a loaded machine take a while.
        ASSERT_TRUE(process.waitForFinished(240000)) << "a copy of the game did not end";
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), int(save.error)) << out.toStdString();
        if (save.says) {
            EXPECT_TRUE(out.contains(QString::fromUtf8(save.says))) << out.toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral("（%1 分）").arg(save.score)))
                << out.toStdString();
        } else {
            EXPECT_FALSE(out.contains(QStringLiteral("未能保存"))) << out.toStdString();
        }
        if (save.options.contains(QStringLiteral("--window"))) {
            // The box came up while the lock was held or the disk was slow, and the window
            // went on answering all the while: its timer kept ticking, never long held up.
            if (save.box != Save::Box::Any) {
                const QString text =
                    save.box == Save::Box::Lock ? LockWaitText(LockWaitFor::Save) : DiskWaitText();
                EXPECT_TRUE(out.contains(QStringLiteral("box: ") + text.split('\n')[0].trimmed()))
                    << out.toStdString();
                const int at = out.indexOf(QStringLiteral("ticks: "));
                ASSERT_GE(at, 0) << out.toStdString();
                const int ticks = out.mid(at + 7).section(QLatin1Char('\n'), 0, 0).toInt();
                EXPECT_GE(ticks, save.options.contains(QStringLiteral("--cancel")) ? 3 : 10);
            }
            const int at = out.indexOf(QStringLiteral("longest gap: "));
            ASSERT_GE(at, 0) << out.toStdString();
            const int gap = out.mid(at + 13).section(QLatin1Char('\n'), 0, 0).toInt();
            EXPECT_LT(gap, MaxFreezeMs) << out.toStdString();
            std::printf("%s %d: the window answered within %d ms\n", save.who->name, save.score,
                        gap);
        }
    }

    ScratchWorkingDirectory m_dir;
};

pid_t HoldLock(const LockHolder& holder, int& release) {
    int ready[2];
    int go[2];
    if (pipe(ready) != 0 || pipe(go) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        close(go[1]);
        const int fd = Become(*holder.who) ? open("shared/record.sav", O_RDONLY) : -1;
        if (fd < 0 || flock(fd, LOCK_EX) != 0)
            _exit(1);
        char byte = 'l';
        if (write(ready[1], &byte, 1) != 1)
            _exit(2);
        if (holder.seconds > 0)
            sleep(unsigned(holder.seconds));
        else if (read(go[0], &byte, 1) < 0)
            _exit(3);
        _exit(0);
    }
    close(ready[1]);
    close(go[0]);
    char byte = 0;
    const bool held = pid > 0 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    release = go[1];
    return held ? pid : -1;
}

} // namespace

TEST_P(ScoresSharedFolder, NoResultIsLostAndNothingOutsideChanges) {
    const SharedCase& c = GetParam();
    if (c.slowFsync && QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        GTEST_SKIP() << "strace is not installed";
    if (c.acl && QStandardPaths::findExecutable(QStringLiteral("setfacl")).isEmpty())
        GTEST_SKIP() << "setfacl (package acl) is not installed";
    c.prepare();
    const auto outsideBefore = Snapshot(QStringLiteral("alice"));
    const std::string namesBefore = Names(QStringLiteral("shared"));
    const auto recordBefore = StateOf(QStringLiteral("shared/record.sav"));

    int release = -1;
    pid_t holder = -1;
    if (c.holder) {
        holder = HoldLock(*c.holder, release);
        ASSERT_GT(holder, 0) << "the other program could not take the lock";
    }

    std::vector<Result> stored = c.stored;
    const auto checkAfterSave = [&] {
        const auto now = StateOf(QStringLiteral("shared/record.sav"));
        if (c.keepsOwnership && recordBefore && now) {
            EXPECT_EQ(now->uid, recordBefore->uid);
            EXPECT_EQ(now->gid, recordBefore->gid);
            EXPECT_EQ(now->mode, recordBefore->mode);
        }
        if (c.acl) {
            EXPECT_TRUE(AclOf(QStringLiteral("shared/record.sav")).contains(BobMayWrite))
                << AclOf(QStringLiteral("shared/record.sav")).toStdString();
        }
    };
    if (c.together) {
        std::vector<std::unique_ptr<QProcess>> copies;
        for (const Save& save : c.saves)
            copies.push_back(Start(save, c.slowFsync));
        for (std::size_t i = 0; i < copies.size(); ++i)
            Finish(*copies[i], c.saves[i]);
        checkAfterSave();
    } else {
        for (const Save& save : c.saves) {
            const auto copy = Start(save, c.slowFsync);
            Finish(*copy, save);
            checkAfterSave();
        }
    }
    for (const Save& save : c.saves) {
        if (save.error == FileError::None)
            stored.push_back(
                {save.score, QByteArray(save.who->name) + QByteArray::number(save.score)});
    }
    if (holder > 0) {
        close(release);
        int status = 0;
        EXPECT_EQ(waitpid(holder, &status, 0), holder);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    EXPECT_TRUE(Snapshot(QStringLiteral("alice")) == outsideBefore) << "a file outside changed";
    const auto recordAfter = StateOf(QStringLiteral("shared/record.sav"));
    ASSERT_TRUE(recordAfter);
    if (S_ISLNK(recordBefore ? recordBefore->mode : 0)) {
        EXPECT_EQ(*recordAfter, *recordBefore) << "the link changed";
        EXPECT_EQ(stored.size(), 0u);
    } else {
        EXPECT_EQ(PlacesOf(recordAfter->content).toStdString(), BestFive(stored).toStdString());
    }
    // Whatever the folder held, record.sav among it, and nothing more.
    EXPECT_EQ(Names(QStringLiteral("shared")), namesBefore.empty() ? "record.sav" : namesBefore)
        << "something was left in the folder";
}

INSTANTIATE_TEST_SUITE_P(, ScoresSharedFolder, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.what); });

namespace {

using ScoresHardLink = ScoresSharedFolder;

} // namespace

TEST_F(ScoresHardLink, AnotherFileOfMineLinkedAsTheTableNeverChanges) {
    // Bob hard-links a file of alice's into a sticky folder as record.sav. Alice's save and
    // clearing replace the name, which leaves her file as it was; bob, who cannot replace a
    // file of hers there, is refused and told why. Bytes of 0x80 read as negative scores, so
    // that every result enters the table.
    struct Case {
        const char* what;
        qint64 size;
        const Person* who;
        bool clear;
    };
    const Case cases[] = {
        {"small, alice saves", 700, &Alice, false},
        {"small, alice clears", 700, &Alice, true},
        {"over a mebibyte, alice saves", (3 << 20) + 11, &Alice, false},
        {"over a mebibyte, alice clears", (3 << 20) + 11, &Alice, true},
        {"small, bob saves", 700, &Bob, false},
        {"over a mebibyte, bob clears", (3 << 20) + 11, &Bob, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(QStringLiteral("shared")).removeRecursively();
        Make("shared", 01777, 0, 0);
        QByteArray mine(c.size, char(0x80));
        mine.replace(0, 12, "Alice's own.");
        Put("alice/photo.raw", mine, 0664, Alice.uid, Players);
        ASSERT_EQ(link("alice/photo.raw", "shared/record.sav"), 0);
        const auto outsideBefore = Snapshot(QStringLiteral("alice"));

        const bool mayReplace = c.who == &Alice;
        Save save{c.who,
                  600,
                  mayReplace ? FileError::None : FileError::HardLinked,
                  mayReplace ? nullptr : "硬链接",
                  {}};
        if (c.clear)
            save.options = {QStringLiteral("--clear")};
        const auto copy = Start(save, false);
        ASSERT_TRUE(copy->waitForFinished(60000));
        const QString out = QString::fromUtf8(copy->readAllStandardOutput());
        EXPECT_EQ(copy->exitCode(), int(save.error)) << out.toStdString();
        if (!mayReplace) {
            EXPECT_TRUE(out.contains(QStringLiteral("硬链接"))) << out.toStdString();
        }

        EXPECT_TRUE(Snapshot(QStringLiteral("alice")) == outsideBefore) << "a file outside changed";
        const auto after = StateOf(QStringLiteral("shared/record.sav"));
        ASSERT_TRUE(after);
        if (!mayReplace) {
            EXPECT_EQ(after->inode, outsideBefore.at(QStringLiteral("photo.raw")).inode);
        } else {
            EXPECT_NE(after->inode, outsideBefore.at(QStringLiteral("photo.raw")).inode);
            EXPECT_EQ(PlacesOf(after->content).section(QLatin1Char(' '), 0, 0),
                      c.clear ? QStringLiteral("匿名:0") : QStringLiteral("alice600:600"));
        }
        EXPECT_EQ(Names(QStringLiteral("shared")), "record.sav") << "something was left";
    }
}

namespace {

// A full disk: a small file system of its own mounted in a private mount namespace of a
// child, so that nothing outlives the test, then filled to the last block.
class ScoresFullDisk : public ScoresDirTest {};

constexpr int CannotMount = 77;

// In the child: the small file system on the folder disk, seen by this child alone.
bool MountSmallDisk() {
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("tmpfs", "disk", "tmpfs", 0, "size=64k,mode=1777") == 0;
}

} // namespace

TEST_F(ScoresFullDisk, AnExistingTableTakesTheResultInPlace) {
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a file system needs root";
    struct Case {
        const char* what;
        std::optional<QByteArray> before; // none: no record.sav
        FileError error;
        int asked;
    };
    const QByteArray full =
        TableOf({{900, "P900"}, {700, "P700"}, {500, "P500"}, {300, "P300"}, {100, "P100"}});
    const Case cases[] = {
        {"a full table", full, FileError::None, 1},
        {"two places, all in one block", TableOf(Stored), FileError::None, 1},
        {"no table: there is no room for one", std::nullopt, FileError::DiskFull, 1},
    };
    ASSERT_EQ(chmod(".", 0755), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(QStringLiteral("after.sav"));
        QFile::remove(QStringLiteral("after.list"));
        ASSERT_TRUE(QDir().mkpath(QStringLiteral("disk")));
        const int outcome = RunInChild(
            [&] {
                if (!MountSmallDisk())
                    return CannotMount;
                if (chdir("disk") != 0)
                    return 90;
                if (c.before)
                    WriteFile(*c.before);
                // Filled to its last block.
                const int filler = open("filler", O_WRONLY | O_CREAT, 0644);
                const QByteArray block(4096, 'f');
                while (filler >= 0 && write(filler, block.constData(), block.size()) > 0) {
                }
                close(filler);
                const int probe = open("probe", O_WRONLY | O_CREAT, 0644);
                const bool room = write(probe, "x", 1) == 1;
                close(probe);
                unlink("probe");
                if (room)
                    return 91; // the disk is not full
                int asked = 0;
                const FileError error = SaveRecord(6, 600, [&](auto&&...) {
                    ++asked;
                    return QStringLiteral("Full");
                });
                // What is left on the disk goes outside, where the test can see it.
                QFile::copy(QStringLiteral("record.sav"), QStringLiteral("../after.sav"));
                QFile list(QStringLiteral("../after.list"));
                if (list.open(QIODevice::WriteOnly))
                    list.write(QByteArray::fromStdString(Names(QStringLiteral("."))));
                return 10 * int(error) + asked;
            },
            false);
        if (outcome == CannotMount)
            GTEST_SKIP() << "no tmpfs can be mounted here";
        EXPECT_EQ(outcome, 10 * int(c.error) + c.asked);
        QFile list(QStringLiteral("after.list"));
        ASSERT_TRUE(list.open(QIODevice::ReadOnly));
        EXPECT_EQ(list.readAll(), QByteArray("filler record.sav"));
        QFile after(QStringLiteral("after.sav"));
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        const QByteArray before = c.before.value_or(QByteArray());
        if (c.error == FileError::None) {
            EXPECT_EQ(
                after.readAll().toHex(' '),
                AfterEntry(before, RawRecord("Full", 6, 600, TodayAsStored()), 600).toHex(' '));
        } else {
            EXPECT_EQ(after.readAll().toHex(' '), before.toHex(' '));
            EXPECT_TRUE(UnsavedResultText(600, c.error).contains(QStringLiteral("磁盘已满")));
        }
    }
}

TEST_F(ScoresFullDisk, AReadOnlyDiskOrADeletedFolderIsToldAsSuch) {
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a file system needs root";
    struct Case {
        const char* what;
        bool table;
        bool deleted;
        FileError error;
        const char* says;
    };
    const Case cases[] = {
        {"a table on a read-only disk", true, false, FileError::ReadOnlyDisk, "只读方式挂载"},
        {"no table on a read-only disk", false, false, FileError::ReadOnlyDisk, "只读方式挂载"},
        {"a game folder deleted under the game", false, true, FileError::FolderGone, "已被删除"},
    };
    ASSERT_EQ(chmod(".", 0755), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir().mkpath(QStringLiteral("disk")));
        const int outcome = RunInChild(
            [&] {
                if (!MountSmallDisk())
                    return CannotMount;
                if (c.deleted) {
                    if (mkdir("disk/game", 0755) != 0 || chdir("disk/game") != 0 ||
                        rmdir("../game") != 0)
                        return 92;
                } else {
                    if (chdir("disk") != 0)
                        return 90;
                    if (c.table)
                        WriteFile(TableOf(Stored));
                    if (mount(nullptr, ".", nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                        return CannotMount;
                }
                int asked = 0;
                const FileError error = SaveRecord(6, 600, [&](auto&&...) {
                    ++asked;
                    return QStringLiteral("Mine");
                });
                return 10 * int(error) + asked;
            },
            false);
        if (outcome == CannotMount)
            GTEST_SKIP() << "no tmpfs can be mounted or remounted here";
        // The file is known to be unwritable before the name would be asked for.
        EXPECT_EQ(outcome, 10 * int(c.error));
        const QString text = UnsavedResultText(600, c.error);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("权限"))) << text.toStdString();
    }
}
