#include "files/RecordFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A change holds the lock for milliseconds; a copy that holds it longer than this is stuck,
// and the player hears that the result could not be saved rather than waiting for good.
constexpr auto LockWait = std::chrono::seconds(3);
constexpr auto LockRetry = std::chrono::milliseconds(10);

// pread and pwrite until all is done; a short read means the end of the file.
qint64 ReadAt(int fd, char* data, qint64 length, qint64 offset) {
    qint64 total = 0;
    while (total < length) {
        const ssize_t got = pread(fd, data + total, size_t(length - total), off_t(offset + total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

bool WriteAt(int fd, const char* data, qint64 length, qint64 offset) {
    while (length > 0) {
        const ssize_t done = pwrite(fd, data, size_t(length), off_t(offset));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done == 0)
                errno = ENOSPC;
            return false;
        }
        data += done;
        length -= done;
        offset += done;
    }
    return true;
}

// Copies what from holds from offset on to the same offset of to.
bool CopyFrom(int from, int to, qint64 offset) {
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = ReadAt(from, chunk.data(), chunk.size(), offset);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!WriteAt(to, chunk.constData(), got, offset))
            return false;
        offset += got;
    }
}

bool SameFile(int fd, const QByteArray& path) {
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && stat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// A rename reaches the disk only with its folder.
void SyncFolder(const QString& folder) {
    const int fd = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

bool RecordFile::Open(const QString& name) {
    Close();
    m_name = name;
    m_fd = OpenRegularFile(name, O_RDWR | O_CREAT, m_error);
    m_writable = m_fd >= 0;
    if (m_fd < 0 && m_error == FileError::ReadOnly) {
        // A read-only file or folder still lets the ranking show what is stored; Error()
        // keeps saying why nothing can be written.
        FileError readError = FileError::None;
        m_fd = OpenRegularFile(name, O_RDONLY, readError);
        if (readError == FileError::NotAFile)
            m_error = readError;
    }
    return m_fd >= 0;
}

bool RecordFile::Lock() {
    // The lock is taken on record.sav itself, not on a lock file beside it: a lock file would
    // be left lying in the player's folder and cannot be made in a read-only one. Since a
    // write renames a new file over the old, a lock on the file that was opened guards
    // nothing once another copy has replaced it; so after taking it the name is checked to
    // still lead to the locked file, and otherwise the new file is opened and locked. A
    // replacement is locked before it is renamed into place (Replace), so the lock passes to
    // it without a gap.
    const auto deadline = std::chrono::steady_clock::now() + LockWait;
    const QByteArray path = QFile::encodeName(m_name);
    while (m_fd >= 0) {
        if (flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            if (SameFile(m_fd, path))
                return true;
            if (!Open(m_name))
                return false;
            continue;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return Fail(FileErrorOf(errno));
        if (std::chrono::steady_clock::now() >= deadline)
            return Fail(FileError::Busy);
        std::this_thread::sleep_for(LockRetry);
    }
    return false;
}

bool RecordFile::Read(int number, Record& record) {
    record.fill(0);
    if (m_fd < 0 || number < 1)
        return false;
    const qint64 got = ReadAt(m_fd, reinterpret_cast<char*>(record.data()), RecordLength,
                              qint64(number - 1) * RecordLength);
    if (got < 0) {
        record.fill(0);
        return Fail(FileErrorOf(errno));
    }
    // A record cut short by the end of the file reads as the empty record.
    if (got < RecordLength)
        record.fill(0);
    return true;
}

bool RecordFile::WriteRecords(int first, std::span<const Record> records) {
    if (m_fd < 0 || first < 1)
        return Fail(m_fd < 0 && m_error != FileError::None ? m_error : FileError::Other);
    if (!m_writable)
        return Fail(FileError::ReadOnly);
    const qint64 oldSize = Size();
    const qint64 start = qint64(first - 1) * RecordLength;
    // The file from its start to the end of the new records: the old bytes before them, then
    // zeros for a gap, then the records.
    QByteArray head(start, '\0');
    if (ReadAt(m_fd, head.data(), std::min(start, oldSize), 0) < 0)
        return Fail(FileErrorOf(errno));
    for (const Record& record : records)
        head.append(reinterpret_cast<const char*>(record.data()), RecordLength);
    return Replace(head, std::min(start, oldSize));
}

bool RecordFile::Replace(const QByteArray& head, qint64 changedFrom) {
    // A record.sav that is a link to a file elsewhere stays a link: the file it leads to is
    // the one replaced.
    const QString canonical = QFileInfo(m_name).canonicalFilePath();
    const QFileInfo info(canonical.isEmpty() ? m_name : canonical);
    QByteArray temp =
        QFile::encodeName(info.path() + QStringLiteral("/.") + info.fileName() + ".XXXXXX");
    const int out = mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        const int why = errno;
        if (FileErrorOf(why) == FileError::ReadOnly)
            return OverwriteInPlace(head, changedFrom);
        return Fail(FileErrorOf(why));
    }
    struct stat old {};
    bool done = fstat(m_fd, &old) == 0 && fchmod(out, old.st_mode & 07777) == 0;
    // Only root can hand the new file to the old one's owner; anyone else owns both anyway.
    if (done && geteuid() == 0 && fchown(out, old.st_uid, old.st_gid) != 0)
        done = false;
    done = done && WriteAt(out, head.constData(), head.size(), 0) &&
           CopyFrom(m_fd, out, head.size()) && fsync(out) == 0 &&
           flock(out, LOCK_EX | LOCK_NB) == 0 &&
           rename(temp.constData(), QFile::encodeName(info.filePath()).constData()) == 0;
    if (!done) {
        const int why = errno;
        unlink(temp.constData());
        close(out);
        return Fail(FileErrorOf(why));
    }
    SyncFolder(info.path());
    close(m_fd);
    m_fd = out;
    return true;
}

bool RecordFile::OverwriteInPlace(const QByteArray& head, qint64 from) {
    // The folder takes no new file, but record.sav itself may be written: the changed bytes
    // (at most the 250 of the table) go out in one single write. A kill takes effect between
    // system calls, so this one small write to a regular file lands whole or not at all; only
    // a crash of the machine in the middle could leave it half done, which the rename avoids.
    const qint64 oldSize = Size();
    const qint64 length = head.size() - from;
    QByteArray old(std::min(length, std::max<qint64>(oldSize - from, 0)), '\0');
    if (ReadAt(m_fd, old.data(), old.size(), from) < 0)
        return Fail(FileErrorOf(errno));
    ssize_t done = -1;
    do
        done = pwrite(m_fd, head.constData() + from, size_t(length), off_t(from));
    while (done < 0 && errno == EINTR);
    if (done == length && fsync(m_fd) == 0)
        return true;
    // Growing the file stopped halfway (a full disk): the old bytes go back, which needs no
    // room, and the file its old length.
    const int why = done < 0 ? errno : ENOSPC;
    if (done > 0) {
        WriteAt(m_fd, old.constData(), old.size(), from);
        if (ftruncate(m_fd, off_t(oldSize)) != 0) {
            // Nothing more can be done; the error below is what the player is told.
        }
    }
    return Fail(FileErrorOf(why));
}

qint64 RecordFile::Size() const {
    struct stat info {};
    return m_fd >= 0 && fstat(m_fd, &info) == 0 ? qint64(info.st_size) : 0;
}

void RecordFile::Close() {
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_writable = false;
}

bool RecordFile::Fail(FileError error) {
    m_error = error;
    return false;
}
