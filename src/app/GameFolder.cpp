/*
 * Works out which folder the installed game runs in, fills it and makes it the working folder.
 * EnterGameFolder drives the rest: ChooseGameFolder only looks and names a path, PrepareGameFolder
 * then creates it and links the data files into it, and the process changes folder last. Failures
 * travel as ready text, with an empty string for success, and end up in one notice with a wording
 * for the player and another for the log.
 */
#include "app/GameFolder.h"

#include "core/GameFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

// The files whose presence makes a folder a game folder already.
const QStringList GameFolderMarks = {QString::fromLatin1(GameFiles::Record),
                                     QString::fromLatin1(GameFiles::Help)};

// True for an entry of that name, also a link whose target has gone.
bool Present(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString AbsoluteFromEnvironment(const char* name) {
    const QString value = qEnvironmentVariable(name);
    // An unset or empty variable is not an absolute path either, so callers need to test only for
    // an empty result.
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QString();
}

// Why a folder could not be made, from the errno of mkdir(2).
QString MakeFailure(const QString& folder, int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        // Creating an entry needs write permission in the folder above it, so the message names
        // the parent.
        return QStringLiteral("没有权限在 %1 中创建文件夹").arg(QFileInfo(folder).path());
    case EROFS:
        return QStringLiteral("%1 所在的磁盘是只读的").arg(folder);
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘已满");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// Makes the folder and any folders above it that are missing. Returns why not, or "".
QString MakeFolder(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    // Each folder on the way down, the root first.
    QStringList steps;
    // "/a/b/c" gives "/a", "/a/b" and "/a/b/c"; the root itself is left out. The walk up ends
    // there only for an absolute path, which DataHome ensures.
    for (QString step = clean; !step.isEmpty() && step != QLatin1String("/");
         step = QFileInfo(step).path())
        steps.prepend(step);
    for (const QString& step : steps) {
        const QFileInfo info(step);
        // A dangling link is caught before mkdir, which would answer EEXIST and lead to the less
        // helpful "not a folder" message below.
        if (info.isSymLink() && !info.exists())
            return QStringLiteral("%1 是一个指向不存在位置的链接").arg(step);
        if (info.exists()) {
            if (!info.isDir())
                return QStringLiteral("%1 不是文件夹").arg(step);
            continue;
        }
        // Another process may make the folder between the check and this call, so EEXIST is no
        // failure yet.
        if (::mkdir(QFile::encodeName(step).constData(), 0777) != 0 && errno != EEXIST)
            return MakeFailure(step, errno);
        // Asked through a new QFileInfo, because info may still hold its cached answer from before
        // the folder was made.
        if (!QFileInfo(step).isDir())
            return QStringLiteral("%1 不是文件夹").arg(step);
    }
    return {};
}

} // namespace

QString InstalledDataFolder() {
    const QString folder = QDir(QCoreApplication::applicationDirPath())
                               .filePath(QStringLiteral(PELMORA_DATA_FROM_PROGRAM));
    // Finding help.txt there is what tells an installed program from one run elsewhere.
    return QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(GameFiles::Help)))
               ? QDir::cleanPath(folder)
               : QString();
}

QStringList InstalledDataFiles() {
    QStringList files{QString::fromLatin1(GameFiles::Help)};
    for (const char* cue : GameFiles::Cues)
        files.append(QString::fromLatin1(cue));
    return files;
}

QString DataHome() {
    if (const QString dataHome = AbsoluteFromEnvironment("XDG_DATA_HOME"); !dataHome.isEmpty())
        return dataHome;
    if (const QString home = AbsoluteFromEnvironment("HOME"); !home.isEmpty())
        return QDir(home).filePath(QStringLiteral(".local/share"));
    return {};
}

QString ChooseGameFolder(const QString& startFolder) {
    const QDir start(startFolder);
    for (const QString& mark : GameFolderMarks)
        if (QFileInfo::exists(start.filePath(mark)))
            return startFolder;
    const QString dataHome = DataHome();
    return dataHome.isEmpty() ? QString() : QDir(dataHome).filePath(QStringLiteral("pelmora"));
}

QString PrepareGameFolder(const QString& folder, const QString& installedDataFolder) {
    if (const QString failure = MakeFolder(folder); !failure.isEmpty())
        return failure;
    const QDir dir(folder);
    const QDir installed(installedDataFolder);
    for (const QString& name : InstalledDataFiles()) {
        const QString here = dir.filePath(name);
        const QString source = installed.filePath(name);
        // exists() follows links, so a dangling link counts as lacking and goes on to be renewed.
        // A file the installation does not have is skipped without a failure.
        if (QFileInfo::exists(here) || !QFileInfo::exists(source))
            continue;
        // A link left pointing at a file that has gone (an older installation) is renewed.
        if (Present(here))
            QFile::remove(here);
        // The result of the copy is not reported: a folder that stands is usable, and
        // GameFiles::DataFilePath turns to the installed folder for a name missing here.
        if (!QFile::link(source, here))
            QFile::copy(source, here);
    }
    return {};
}

GameFolderNotice EnterGameFolder(const QString& installedDataFolder) {
    const QString start = QDir::currentPath();
    const QString folder = ChooseGameFolder(start);
    // A start folder that already holds a mark is used as it is, with no links added and no
    // notice.
    if (folder == start)
        return {};
    QString failure = folder.isEmpty()
                          ? QStringLiteral("HOME 没有设置或不是绝对路径，XDG_DATA_HOME 也没有"
                                           "以绝对路径设置，不知道个人的文件夹在哪里")
                          : PrepareGameFolder(folder, installedDataFolder);
    // Entered only after preparation succeeded, so on any earlier failure the working folder is
    // still the start folder.
    if (failure.isEmpty() && !QDir::setCurrent(folder))
        failure = QStringLiteral("无法进入这个文件夹");
    if (failure.isEmpty())
        return {};
    const QString shown = folder.isEmpty() ? QStringLiteral("~/.local/share/pelmora") : folder;
    return {QStringLiteral("无法使用游戏文件夹 %1：%2。\n\n"
                           "游戏改在启动时所在的文件夹 %3 中运行，排行榜也保存在那里。")
                .arg(shown, failure, start),
            QStringLiteral("pelmora: cannot use the game folder %1 (%2); playing in %3\n")
                .arg(shown, failure, start)};
}
