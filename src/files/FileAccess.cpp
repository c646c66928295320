#include "files/FileAccess.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileError FileErrorOf(int errorNumber) {
    switch (errorNumber) {
    case 0:
        return FileError::None;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return FileError::ReadOnly;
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
    // O_NONBLOCK keeps the open from waiting for a FIFO's other end, should one have been put
    // in place since the check; fstat then sees what was really opened.
    const int fd = open(path.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = FileErrorOf(errno);
        return -1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        error = FileError::NotAFile;
        return -1;
    }
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        error = FileErrorOf(errno);
        close(fd);
        return -1;
    }
    return fd;
}
