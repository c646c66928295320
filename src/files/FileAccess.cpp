#include "files/FileAccess.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileError FileErrorOf(int errorNumber) {
    switch (errorNumber) {
    case 0:
        return FileError::None;
    case EACCES:
    case EPERM:
    case ETXTBSY:
        return FileError::ReadOnly;
    case EROFS:
        return FileError::ReadOnlyDisk;
    case EISDIR:
    case ENXIO:
    case ENODEV:
    case ENOTDIR:
        return FileError::NotAFile;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return FileError::DiskFull;
    case EWOULDBLOCK:
        return FileError::Busy;
    default:
        return FileError::Other;
    }
}

namespace {

// The end of an open: fstat sees what was really opened, which must be a regular file, and
// the descriptor is made blocking again.
int KeepIfRegular(int fd, FileError& error) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        error = FileError::NotAFile;
        errno = EISDIR;
        return -1;
    }
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        const int why = errno;
        close(fd);
        error = FileErrorOf(why);
        errno = why;
        return -1;
    }
    return fd;
}

// O_NONBLOCK keeps an open from waiting for a FIFO's other end, should one have been put in
// place since the check before it.
constexpr int OpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// As many links as the kernel follows for one name.
constexpr int MaxLinks = 40;

bool TrustedOwner(uid_t owner) {
    return owner == 0 || owner == geteuid();
}

// A folder that was deleted while open has no link left: a new file cannot be made in it.
bool IsDeletedFolder(int folder) {
    struct stat info {};
    return fstat(folder, &info) == 0 && S_ISDIR(info.st_mode) && info.st_nlink == 0;
}

// Puts the names of path in front of those still to walk; "." and empty names go.
void PushFront(QList<QByteArray>& pending, const QByteArray& path) {
    const QList<QByteArray> names = path.split('/');
    for (auto name = names.crbegin(); name != names.crend(); ++name) {
        if (!name->isEmpty() && *name != ".")
            pending.prepend(*name);
    }
}

} // namespace

int OpenRegularFile(const QString& name, int flags, FileError& error) {
    error = FileError::None;
    const QByteArray path = QFile::encodeName(name);
    if (path.isEmpty()) {
        error = FileError::Other;
        return -1;
    }
    // Something that exists and is no regular file is refused before it is opened at all:
    // opening a device can have effects of its own.
    struct stat info {};
    if (stat(path.constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = FileError::NotAFile;
        return -1;
    }
    const int fd = open(path.constData(), flags | OpenFlags, 0666);
    if (fd < 0) {
        error = FileErrorOf(errno);
        return -1;
    }
    return KeepIfRegular(fd, error);
}

bool OpenTrustedRegularFile(const QString& name, int flags, TrustedFile& file, FileError& error) {
    error = FileError::None;
    file = TrustedFile{};
    const QByteArray path = QFile::encodeName(name);
    if (path.isEmpty()) {
        error = FileError::Other;
        errno = ENOENT;
        return false;
    }
    const auto root = [] { return open("/", O_PATH | O_DIRECTORY | O_CLOEXEC); };
    int folder = path.startsWith('/') ? root() : open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const auto fail = [&](FileError why, int errorNumber) {
        if (folder >= 0)
            close(folder);
        error = why;
        errno = errorNumber;
        return false;
    };
    if (folder < 0)
        return fail(FileErrorOf(errno), errno);

    QList<QByteArray> pending;
    PushFront(pending, path);
    // Links followed, and names found changed between two looks at them: both are bounded,
    // so that a loop of links or a name swapped back and forth cannot hold the game.
    int turns = 0;
    while (!pending.isEmpty()) {
        if (++turns > MaxLinks + 64)
            return fail(FileError::Other, ELOOP);
        const QByteArray part = pending.takeFirst();
        const bool last = pending.isEmpty();
        struct stat info {};
        const bool exists = fstatat(folder, part.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
        if (!exists && errno == ENOENT && IsDeletedFolder(folder))
            return fail(FileError::FolderGone, ENOENT);
        if (!exists && !(last && errno == ENOENT && (flags & O_CREAT)))
            return fail(FileErrorOf(errno), errno);

        if (exists && S_ISLNK(info.st_mode)) {
            // The link itself is opened, and both its owner and its target are read from that
            // descriptor: the name may lead elsewhere by now, this link cannot.
            const int link = openat(folder, part.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            if (link < 0)
                return fail(FileErrorOf(errno), errno);
            struct stat linkInfo {};
            if (fstat(link, &linkInfo) != 0 || !S_ISLNK(linkInfo.st_mode)) {
                close(link);
                pending.prepend(part); // no longer a link: looked at again
                continue;
            }
            if (!TrustedOwner(linkInfo.st_uid)) {
                close(link);
                return fail(FileError::ForeignLink, EPERM);
            }
            char target[PATH_MAX];
            const ssize_t length = readlinkat(link, "", target, sizeof target);
            close(link);
            if (length <= 0 || length >= ssize_t(sizeof target))
                return fail(FileError::Other, length < 0 ? errno : ENAMETOOLONG);
            const QByteArray to(target, length);
            if (to.startsWith('/')) {
                close(folder);
                folder = root();
                if (folder < 0)
                    return fail(FileErrorOf(errno), errno);
            }
            PushFront(pending, to);
            if (pending.isEmpty())
                return fail(FileError::NotAFile, EISDIR); // a link to a folder as the file
            continue;
        }

        if (!last) {
            if (!S_ISDIR(info.st_mode))
                return fail(FileError::NotAFile, ENOTDIR);
            const int next =
                openat(folder, part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next < 0) {
                if (errno != ENOTDIR && errno != ELOOP)
                    return fail(FileErrorOf(errno), errno);
                pending.prepend(part); // a link put in place since the look: looked at again
                continue;
            }
            close(folder);
            folder = next;
            continue;
        }

        // Something that exists and is no regular file is refused before it is opened at all:
        // opening a device can have effects of its own.
        if (exists && !S_ISREG(info.st_mode))
            return fail(FileError::NotAFile, EISDIR);
        // A file that is there is opened as it is, and only a missing one is made, as a new
        // one of its own: where the kernel protects files in sticky folders, an open that
        // may create is refused on another user's file even when that file may be written.
        const int how = exists ? flags & ~O_CREAT : (flags & O_CREAT ? flags | O_EXCL : flags);
        const int fd = openat(folder, part.constData(), how | O_NOFOLLOW | OpenFlags, 0666);
        if (fd < 0) {
            if (errno == ENOENT && IsDeletedFolder(folder))
                return fail(FileError::FolderGone, ENOENT);
            if (errno != ELOOP && errno != EEXIST && !(exists && errno == ENOENT))
                return fail(FileErrorOf(errno), errno);
            // Something was put in place or taken away since the look: looked at again.
            pending.prepend(part);
            continue;
        }
        if (KeepIfRegular(fd, error) < 0)
            return fail(error, errno);
        file = TrustedFile{fd, folder, part, !exists};
        return true;
    }
    // The name comes to a folder.
    return fail(FileError::NotAFile, EISDIR);
}
