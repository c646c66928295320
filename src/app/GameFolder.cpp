#include "app/GameFolder.h"

#include "core/GameFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The files whose presence makes a folder a game folder already.
const QStringList GameFolderMarks = {QString::fromLatin1(GameFiles::Record),
                                     QString::fromLatin1(GameFiles::Help)};

fs::path Under(const fs::path& folder, const QString& name) {
    return folder / QFile::encodeName(name).toStdString();
}

// A path as the player reads it; bytes of another code page show as replacement marks.
QString Shown(const fs::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

// True for an entry of that name, also a link whose target has gone.
bool Present(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// The variable's bytes as they stand, when they are an absolute path, without a slash at the
// end.
fs::path AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return {};
    fs::path path = fs::path(value).lexically_normal();
    if (path.has_relative_path() && path.filename().empty())
        path = path.parent_path();
    return path;
}

// Why a folder could not be made, from the errno of mkdir(2).
QString MakeFailure(const fs::path& folder, int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限在 %1 中创建文件夹").arg(Shown(folder.parent_path()));
    case EROFS:
        return QStringLiteral("%1 所在的磁盘是只读的").arg(Shown(folder));
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘已满");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// Makes the folder and any folders above it that are missing. Returns why not, or "".
QString MakeFolder(const fs::path& folder) {
    // Each folder on the way down, the root first.
    fs::path step;
    for (const fs::path& part : folder.lexically_normal()) {
        if (part.empty())
            continue;
        step /= part;
        if (step == step.root_path())
            continue;
        if (Present(step) && !Exists(step))
            return QStringLiteral("%1 是一个指向不存在位置的链接").arg(Shown(step));
        if (Exists(step)) {
            if (!IsFolder(step))
                return QStringLiteral("%1 不是文件夹").arg(Shown(step));
            continue;
        }
        if (::mkdir(step.c_str(), 0777) != 0 && errno != EEXIST)
            return MakeFailure(step, errno);
        if (!IsFolder(step))
            return QStringLiteral("%1 不是文件夹").arg(Shown(step));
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

fs::path DataHome() {
    if (fs::path dataHome = AbsoluteFromEnvironment("XDG_DATA_HOME"); !dataHome.empty())
        return dataHome;
    if (const fs::path home = AbsoluteFromEnvironment("HOME"); !home.empty())
        return home / ".local/share";
    return {};
}

fs::path ChooseGameFolder(const fs::path& startFolder) {
    for (const QString& mark : GameFolderMarks)
        if (Exists(Under(startFolder, mark)))
            return startFolder;
    const fs::path dataHome = DataHome();
    return dataHome.empty() ? fs::path() : dataHome / "pelmora";
}

QString PrepareGameFolder(const fs::path& folder, const fs::path& installedDataFolder) {
    if (const QString failure = MakeFolder(folder); !failure.isEmpty())
        return failure;
    for (const QString& name : InstalledDataFiles()) {
        const fs::path here = Under(folder, name);
        const fs::path source = Under(installedDataFolder, name);
        if (Exists(here) || !Exists(source))
            continue;
        std::error_code error;
        // A link left pointing at a file that has gone (an older installation) is renewed.
        if (Present(here))
            fs::remove(here, error);
        fs::create_symlink(source, here, error);
        if (error)
            fs::copy_file(source, here, error);
    }
    return {};
}

GameFolderNotice EnterGameFolder(const QString& installedDataFolder) {
    std::error_code error;
    const fs::path start = fs::current_path(error);
    const fs::path folder = ChooseGameFolder(start);
    if (folder == start)
        return {};
    QString failure =
        folder.empty()
            ? QStringLiteral("HOME 没有设置或不是绝对路径，XDG_DATA_HOME 也没有"
                             "以绝对路径设置，不知道个人的文件夹在哪里")
            : PrepareGameFolder(folder, QFile::encodeName(installedDataFolder).toStdString());
    if (failure.isEmpty()) {
        fs::current_path(folder, error);
        if (error)
            failure = QStringLiteral("无法进入这个文件夹");
    }
    if (failure.isEmpty())
        return {};
    const QString shown = folder.empty() ? QStringLiteral("~/.local/share/pelmora") : Shown(folder);
    return {QStringLiteral("无法使用游戏文件夹 %1：%2。\n\n"
                           "游戏改在启动时所在的文件夹 %3 中运行，排行榜也保存在那里。")
                .arg(shown, failure, Shown(start)),
            QStringLiteral("pelmora: cannot use the game folder %1 (%2); playing in %3\n")
                .arg(shown, failure, Shown(start))};
}
