#include "app/GameFolder.h"

#include "core/GameFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The files whose presence makes a folder a game folder already.
const QStringList GameFolderMarks = {QString::fromLatin1(GameFiles::Record),
                                     QString::fromLatin1(GameFiles::Help)};

// True for an entry of that name, also a link whose target has gone.
bool Present(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString InstalledDataFolder() {
    const QString folder = QDir(QCoreApplication::applicationDirPath())
                               .filePath(QStringLiteral(PELMORA_DATA_FROM_PROGRAM));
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

QString ChooseGameFolder(const QString& startFolder) {
    const QDir start(startFolder);
    for (const QString& mark : GameFolderMarks)
        if (QFileInfo::exists(start.filePath(mark)))
            return startFolder;
    // Qt reads XDG_DATA_HOME and falls back to ~/.local/share as the XDG rules say.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(dataHome).filePath(QStringLiteral("pelmora"));
}

bool PrepareGameFolder(const QString& folder, const QString& installedDataFolder) {
    if (!QDir().mkpath(folder))
        return false;
    const QDir dir(folder);
    const QDir installed(installedDataFolder);
    for (const QString& name : InstalledDataFiles()) {
        const QString here = dir.filePath(name);
        const QString source = installed.filePath(name);
        if (QFileInfo::exists(here) || !QFileInfo::exists(source))
            continue;
        // A link left pointing at a file that has gone (an older installation) is renewed.
        if (Present(here))
            QFile::remove(here);
        if (!QFile::link(source, here))
            QFile::copy(source, here);
    }
    return true;
}

QString EnterGameFolder(const QString& installedDataFolder) {
    const QString start = QDir::currentPath();
    const QString folder = ChooseGameFolder(start);
    if (folder == start)
        return {};
    if (!PrepareGameFolder(folder, installedDataFolder) || !QDir::setCurrent(folder))
        return QStringLiteral("pelmora: cannot use the game folder %1; playing in %2\n")
            .arg(folder, start);
    return {};
}
