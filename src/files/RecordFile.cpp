#include "files/RecordFile.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// A save copies what the file holds after the table into the new file, so that no byte of it
// is lost. Past this much, it writes the table in place instead: copying would cost as much
// time and disk as the file is big, for bytes the game never reads.
constexpr qint64 MaxCopied = 1 << 20;

// The temporary files of a save have names of their own for each user, a few of them: a
// save finds its own leftovers by name, with no look at any other file of the folder, and
// the names that others put in the way cost nothing.
constexpr int TemporarySlots = 8;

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

// ".record.sav.UID.N": hidden, beside the file it replaces, and one of the user's own.
QByteArray TemporaryName(const QByteArray& leaf, int slot) {
    return '.' + leaf + '.' + QByteArray::number(geteuid()) + '.' + QByteArray::number(slot);
}

// Makes a new, empty temporary file beside leaf in folder and locks it at once: an unlocked
// one can only be the leftover of a save that was killed (RemoveLeftovers). EEXIST when
// every name is taken.
int CreateTemporary(int folder, const QByteArray& leaf, QByteArray& name) {
    for (int slot = 0; slot < TemporarySlots; ++slot) {
        name = TemporaryName(leaf, slot);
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

// The extended attribute that holds a file's access ACL, which the mode bits alone cannot
// carry: entries for other users and groups.
constexpr char AccessAcl[] = "system.posix_acl_access";

// Gives to the access ACL that from has, or none when from has none (a folder's default
// ACL may have given it one of its own). False when the ACL could not be given.
bool CopyAccessAcl(int from, int to) {
    const ssize_t size = fgetxattr(from, AccessAcl, nullptr, 0);
    if (size < 0) {
        if (errno != ENODATA && errno != ENOTSUP)
            return false;
        return fremovexattr(to, AccessAcl) == 0 || errno == ENODATA || errno == ENOTSUP;
    }
    QByteArray acl(size, '\0');
    const ssize_t got = fgetxattr(from, AccessAcl, acl.data(), size_t(acl.size()));
    return got >= 0 && fsetxattr(to, AccessAcl, acl.constData(), size_t(got), 0) == 0;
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
    return error == FileError::ReadOnly || error == FileError::ReadOnlyDisk ||
           error == FileError::DiskFull;
}

// A folder where every member of its group is to save: set-group-id, so that new files
// belong to its group, and writable by that group.
bool IsSharedGroupFolder(int folder, gid_t fileGroup) {
    struct stat info {};
    return fstat(folder, &info) == 0 && (info.st_mode & S_ISGID) && (info.st_mode & S_IWGRP) &&
           info.st_gid == fileGroup;
}

} // namespace

bool RecordFile::Open(const QString& name) {
    Close();
    m_name = name;
    TrustedFile file;
    FileError error = FileError::None;
    m_writable = OpenTrustedRegularFile(name, O_RDWR | O_CREAT, file, error);
    m_error = error;
    if (!m_writable && (error == FileError::ReadOnly || error == FileError::ReadOnlyDisk)) {
        // A read-only file or folder still lets the ranking show what is stored; Error()
        // keeps saying why nothing can be written.
        FileError readError = FileError::None;
        if (!OpenTrustedRegularFile(name, O_RDONLY, file, readError)) {
            if (errno == ENOENT && error == FileError::ReadOnly)
                m_error = FileError::FolderReadOnly;
            else if (readError == FileError::NotAFile)
                m_error = readError;
        }
    }
    if (file.created) {
        // The umask of one member (022, say) must not lock the others of a shared group
        // folder out of the table, as a shared repository's files are made for its group.
        struct stat made {};
        if (fstat(file.fd, &made) == 0 && IsSharedGroupFolder(file.folder, made.st_gid) &&
            fchmod(file.fd, (made.st_mode & 07777) | ((made.st_mode & (S_IRUSR | S_IWUSR)) >> 3)) !=
                0) {
            // The file stays as the umask made it; the member who made it can still save.
        }
    }
    m_fd = file.fd;
    m_folder = file.folder;
    m_leaf = file.leaf;
    return m_fd >= 0;
}

RecordFile::LockState RecordFile::TryLock() {
    return TakeLock(false);
}

bool RecordFile::Lock() {
    return TakeLock(true) == LockState::Locked;
}

RecordFile::LockState RecordFile::TakeLock(bool wait) {
    // The lock is taken on record.sav itself, not on a lock file beside it: a lock file would
    // be left lying in the player's folder and cannot be made in a read-only one. Since a
    // write renames a new file over the old, a lock on the file that was opened guards
    // nothing once another copy has replaced it; so after taking it the name is checked to
    // still lead to the locked file, and otherwise the new file is opened and locked. A
    // replacement is locked from its making on (Replace), so the lock passes to it without a
    // gap.
    while (m_fd >= 0) {
        if (flock(m_fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) == 0) {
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
    // A file with a second name may be another file of the player's, linked here by someone
    // else: writing it in place would change that file. It is only ever replaced, which
    // leaves the other name as it was; the bytes after the table are its own, and only a
    // few of them come along.
    const bool linked = old.st_nlink > 1;
    const bool huge = DataBetween(m_fd, head.size(), oldSize, MaxCopied) > MaxCopied;
    // A file that a new one could not replace as it was (another user's, or one of a group
    // the player is not in), or one with much more after the table, is written in place.
    if (!MayTakeOwnership(old) || (huge && !linked))
        return linked ? Fail(FileError::HardLinked) : OverwriteInPlace(head, changedFrom);
    switch (Replace(head, old, huge ? head.size() : oldSize)) {
    case Outcome::Done:
        return true;
    case Outcome::Refused:
        return linked ? Fail(FileError::HardLinked) : OverwriteInPlace(head, changedFrom);
    case Outcome::Failed:
        break;
    }
    return false;
}

void RecordFile::RemoveLeftovers() const {
    // A save that was killed between making its temporary file and renaming it left the file
    // behind. Every save locks its temporary file from the start and makes it only while it
    // holds the lock of record.sav, as this one does now: so a temporary file that can be
    // locked here belongs to no running save. Only the user's own names are looked at, and
    // only files of the user's own (root's saves give theirs to the table's owner) are
    // opened at all.
    for (int slot = 0; slot < TemporarySlots; ++slot) {
        const QByteArray name = TemporaryName(m_leaf, slot);
        struct stat info {};
        if (fstatat(m_folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || (info.st_uid != geteuid() && geteuid() != 0))
            continue;
        const int fd = openat(m_folder, name.constData(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        if (fstat(fd, &opened) == 0 && opened.st_ino == info.st_ino &&
            opened.st_dev == info.st_dev && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(m_folder, name.constData(), 0);
        close(fd);
    }
}

RecordFile::Outcome RecordFile::Replace(const QByteArray& head, const struct stat& old,
                                        qint64 keptEnd) {
    const auto refusal = [this](int why) {
        if (LeavesInPlace(why))
            return Outcome::Refused;
        Fail(FileErrorOf(why));
        return Outcome::Failed;
    };
    QByteArray temp;
    const int out = CreateTemporary(m_folder, m_leaf, temp);
    if (out < 0)
        return errno == EEXIST ? Outcome::Refused : refusal(errno);
    const auto discard = [&](int why) {
        unlinkat(m_folder, temp.constData(), 0);
        close(out);
        return refusal(why);
    };
    // The ACL comes after the mode, which would change its mask.
    if (!TakeOwnership(out, old) || !CopyAccessAcl(m_fd, out))
        return discard(EPERM);
    if (!WriteAt(out, head.constData(), head.size(), 0) ||
        !CopyData(m_fd, out, head.size(), std::max(keptEnd, qint64(head.size()))) ||
        fsync(out) != 0)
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
