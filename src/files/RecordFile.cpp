#include "files/RecordFile.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A save copies what the file holds after the table into the new file, so that no byte of it
// is lost. Past this much, it writes the table in place instead: copying would cost as much
// time and disk as the file is big, for bytes the game never reads.
constexpr qint64 MaxCopied = 1 << 20;

// The six characters that make a temporary file's name unique, as mkstemp takes them.
constexpr char TemporaryLetters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int TemporaryLetterCount = 6;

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

// The next stretch of data at or after offset, up to the hole after it: false when only
// holes follow. A file system that cannot tell holes has data everywhere.
bool NextData(int fd, qint64 offset, qint64 end, qint64& from, qint64& to) {
    const off_t data = lseek(fd, off_t(offset), SEEK_DATA);
    if (data < 0) {
        if (errno == ENXIO)
            return false;
        from = offset;
        to = end;
        return offset < end;
    }
    const off_t hole = lseek(fd, data, SEEK_HOLE);
    from = qint64(data);
    to = std::min(end, hole < 0 ? end : qint64(hole));
    return from < end;
}

// Bytes of data (holes not counted) that fd holds from offset to end, counted up to a little
// more than limit.
qint64 DataBetween(int fd, qint64 offset, qint64 end, qint64 limit) {
    qint64 total = 0;
    qint64 from = 0;
    qint64 to = 0;
    while (total <= limit && offset < end && NextData(fd, offset, end, from, to)) {
        total += to - from;
        offset = to;
    }
    return total;
}

// Copies what from holds between offset and end to the same offsets of to. Only the data is
// copied: holes stay holes, so a sparse file stays as small on disk as it was.
bool CopyData(int from, int to, qint64 offset, qint64 end) {
    if (offset >= end)
        return true;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    qint64 start = 0;
    qint64 stop = 0;
    while (offset < end && NextData(from, offset, end, start, stop)) {
        while (start < stop) {
            const qint64 got =
                ReadAt(from, chunk.data(), std::min(stop - start, chunk.size()), start);
            if (got < 0)
                return false;
            if (got == 0)
                break;
            if (!WriteAt(to, chunk.constData(), got, start))
                return false;
            start += got;
        }
        offset = stop;
    }
    return ftruncate(to, off_t(end)) == 0;
}

// A rename reaches the disk only with its folder.
void SyncFolder(int folder) {
    const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

QByteArray TemporaryPrefix(const QByteArray& leaf) {
    return '.' + leaf + '.';
}

bool IsTemporaryName(const QByteArray& name, const QByteArray& prefix) {
    if (name.size() != prefix.size() + TemporaryLetterCount || !name.startsWith(prefix))
        return false;
    return std::all_of(name.cbegin() + prefix.size(), name.cend(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

// Makes a new, empty temporary file beside leaf in folder, as mkstemp does, and locks it at
// once: an unlocked one can only be the leftover of a save that was killed (RemoveLeftovers).
int CreateTemporary(int folder, const QByteArray& leaf, QByteArray& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryPrefix(leaf);
        quint64 random = QRandomGenerator::system()->generate64();
        for (int k = 0; k < TemporaryLetterCount; ++k) {
            name += TemporaryLetters[random % (sizeof TemporaryLetters - 1)];
            random /= sizeof TemporaryLetters - 1;
        }
        const int fd = openat(folder, name.constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) == 0)
            return fd;
        const int why = errno;
        unlinkat(folder, name.constData(), 0);
        close(fd);
        errno = why;
        return -1;
    }
    errno = EEXIST;
    return -1;
}

bool InMyGroups(gid_t group) {
    if (group == getegid())
        return true;
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(std::size_t(count), 0);
    const int got = getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.end();
}

// Whether a file made now can take the owner and group of old: root can give any, everyone
// else only their own user and one of their own groups.
bool MayTakeOwnership(const struct stat& old) {
    if (geteuid() == 0)
        return true;
    return old.st_uid == geteuid() && InMyGroups(old.st_gid);
}

// Gives out the owner, group and mode of old, and checks that they took: some file systems
// refuse or ignore a change of owner, and the kernel drops set-id bits it does not allow.
bool TakeOwnership(int out, const struct stat& old) {
    struct stat made {};
    if (fstat(out, &made) != 0)
        return false;
    // A change of owner or group clears the set-id bits, so it comes before the mode.
    if (made.st_uid != old.st_uid || made.st_gid != old.st_gid) {
        if (fchown(out, made.st_uid != old.st_uid ? old.st_uid : uid_t(-1),
                   made.st_gid != old.st_gid ? old.st_gid : gid_t(-1)) != 0)
            return false;
    }
    if (fchmod(out, old.st_mode & 07777) != 0 || fstat(out, &made) != 0)
        return false;
    return made.st_uid == old.st_uid && made.st_gid == old.st_gid &&
           (made.st_mode & 07777) == (old.st_mode & 07777);
}

// What a refused step leaves to try: the folder, the disk or the rights may refuse a new
// file where the old one can still be written in place.
bool LeavesInPlace(int errorNumber) {
    const FileError error = FileErrorOf(errorNumber);
    return error == FileError::ReadOnly || error == FileError::DiskFull;
}

} // namespace

bool RecordFile::Open(const QString& name) {
    Close();
    m_name = name;
    TrustedFile file;
    FileError error = FileError::None;
    m_writable = OpenTrustedRegularFile(name, O_RDWR | O_CREAT, file, error);
    m_error = error;
    if (!m_writable && error == FileError::ReadOnly) {
        // A read-only file or folder still lets the ranking show what is stored; Error()
        // keeps saying why nothing can be written.
        FileError readError = FileError::None;
        if (!OpenTrustedRegularFile(name, O_RDONLY, file, readError)) {
            if (errno == ENOENT)
                m_error = FileError::FolderReadOnly;
            else if (readError == FileError::NotAFile)
                m_error = readError;
        }
    }
    m_fd = file.fd;
    m_folder = file.folder;
    m_leaf = file.leaf;
    return m_fd >= 0;
}

RecordFile::LockState RecordFile::TryLock() {
    // The lock is taken on record.sav itself, not on a lock file beside it: a lock file would
    // be left lying in the player's folder and cannot be made in a read-only one. Since a
    // write renames a new file over the old, a lock on the file that was opened guards
    // nothing once another copy has replaced it; so after taking it the name is checked to
    // still lead to the locked file, and otherwise the new file is opened and locked. A
    // replacement is locked from its making on (Replace), so the lock passes to it without a
    // gap.
    while (m_fd >= 0) {
        if (flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            if (NameLeadsHere()) {
                if (m_error == FileError::Busy)
                    m_error = FileError::None;
                return LockState::Locked;
            }
            if (!Open(m_name))
                return LockState::Failed;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK) {
            m_error = FileError::Busy;
            return LockState::Busy;
        }
        Fail(FileErrorOf(errno));
        return LockState::Failed;
    }
    return LockState::Failed;
}

bool RecordFile::Lock() {
    while (m_fd >= 0) {
        if (flock(m_fd, LOCK_EX) == 0) {
            if (NameLeadsHere())
                return true;
            if (!Open(m_name))
                return false;
            continue;
        }
        if (errno != EINTR)
            return Fail(FileErrorOf(errno));
    }
    return false;
}

bool RecordFile::NameLeadsHere() const {
    struct stat opened {};
    struct stat named {};
    return fstat(m_fd, &opened) == 0 &&
           fstatat(m_folder, m_leaf.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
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
    struct stat old {};
    if (fstat(m_fd, &old) != 0)
        return Fail(FileErrorOf(errno));
    const qint64 oldSize = old.st_size;
    const qint64 start = qint64(first - 1) * RecordLength;
    // The file from its start to the end of the new records: the old bytes before them, then
    // zeros for a gap, then the records.
    QByteArray head(start, '\0');
    if (ReadAt(m_fd, head.data(), std::min(start, oldSize), 0) < 0)
        return Fail(FileErrorOf(errno));
    for (const Record& record : records)
        head.append(reinterpret_cast<const char*>(record.data()), RecordLength);
    const qint64 changedFrom = std::min(start, oldSize);

    RemoveLeftovers();
    // A file that a new one could not replace as it was (another user's, or one of a group
    // the player is not in), or one with much more after the table, is written in place.
    if (!MayTakeOwnership(old) || DataBetween(m_fd, head.size(), oldSize, MaxCopied) > MaxCopied)
        return OverwriteInPlace(head, changedFrom);
    switch (Replace(head, old)) {
    case Outcome::Done:
        return true;
    case Outcome::Refused:
        return OverwriteInPlace(head, changedFrom);
    case Outcome::Failed:
        break;
    }
    return false;
}

void RecordFile::RemoveLeftovers() const {
    // A save that was killed between making its temporary file and renaming it left the file
    // behind. Every save locks its temporary file from the start and makes it only while it
    // holds the lock of record.sav, as this one does now: so a temporary file that can be
    // locked here belongs to no running save. Other users' files that cannot be opened or
    // removed are let be.
    const int listed = openat(m_folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return;
    DIR* folder = fdopendir(listed);
    if (!folder) {
        close(listed);
        return;
    }
    const QByteArray prefix = TemporaryPrefix(m_leaf);
    while (const dirent* entry = readdir(folder)) {
        if (!IsTemporaryName(QByteArray(entry->d_name), prefix))
            continue;
        const int fd = openat(listed, entry->d_name,
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(listed, entry->d_name, 0);
        close(fd);
    }
    closedir(folder);
}

RecordFile::Outcome RecordFile::Replace(const QByteArray& head, const struct stat& old) {
    const auto refusal = [this](int why) {
        if (LeavesInPlace(why))
            return Outcome::Refused;
        Fail(FileErrorOf(why));
        return Outcome::Failed;
    };
    QByteArray temp;
    const int out = CreateTemporary(m_folder, m_leaf, temp);
    if (out < 0)
        return refusal(errno);
    const auto discard = [&](int why) {
        unlinkat(m_folder, temp.constData(), 0);
        close(out);
        return refusal(why);
    };
    if (!TakeOwnership(out, old))
        return discard(EPERM);
    if (!WriteAt(out, head.constData(), head.size(), 0) ||
        !CopyData(m_fd, out, head.size(), old.st_size) || fsync(out) != 0)
        return discard(errno);
    if (renameat(m_folder, temp.constData(), m_folder, m_leaf.constData()) != 0)
        return discard(errno);
    SyncFolder(m_folder);
    close(m_fd);
    m_fd = out;
    return Outcome::Done;
}

bool RecordFile::OverwriteInPlace(const QByteArray& head, qint64 from) {
    // The file cannot be replaced, but it may be written: the changed bytes (at most the 250
    // of the table) go out in one single write. A kill takes effect between system calls, so
    // this one small write to a regular file lands whole or not at all; only a crash of the
    // machine in the middle could leave it half done, which the rename avoids. Overwriting
    // bytes the file already has needs no new room, so this also works on a full disk.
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
    if (m_folder >= 0)
        close(m_folder);
    m_fd = -1;
    m_folder = -1;
    m_leaf.clear();
    m_writable = false;
}

bool RecordFile::Fail(FileError error) {
    m_error = error;
    return false;
}
