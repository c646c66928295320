#pragma once

#include "files/FileAccess.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <span>

struct stat;

// A file of fixed 50-byte records, numbered from 1. A record wholly or partly beyond the
// end reads as zeros; writing grows the file. Every failure is returned, never thrown, and
// Error() says why.
//
// Several copies of the game, run by several users, may share one file. A change is a
// transaction: Lock, then Read what is stored now, then WriteRecords, then Close. A write
// replaces the file at once, or, where it cannot be replaced as it was, changes it with one
// single write; either way a kill at any moment leaves the old or the new file, never a mix.
// The file is reached through links of the user's own or root's only (OpenTrustedRegularFile),
// and a file with a second hard link is never written in place. A replacement keeps the old
// file's owner, group, mode and ACL; where it cannot, the file is written in place.
class RecordFile {
public:
    static constexpr int RecordLength = 50;
    using Record = std::array<std::uint8_t, RecordLength>;

    enum class LockState { Locked, Busy, Failed };

    RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile() { Close(); }

    // Opens a name relative to the working directory for reading and writing, creating a
    // missing file. Falls back to read-only access when the file cannot be written. Only a
    // regular file is opened.
    bool Open(const QString& name);
    bool IsOpen() const { return m_fd >= 0; }
    bool IsWritable() const { return m_fd >= 0 && m_writable; }
    // One try at the exclusive lock that the other copies of the game take for their
    // changes, without waiting: Busy while another holds it, Failed when the file is gone.
    // Released by Close.
    LockState TryLock();
    // Waits for the lock for as long as another copy holds it; false when the file is gone.
    bool Lock();
    bool Read(int number, Record& record);
    // Writes consecutive records from number first on, keeping every other byte of the file;
    // a gap before first reads as empty records. The file is replaced as a whole or written
    // in place with one write, or, failing that, left exactly as it was.
    bool WriteRecords(int first, std::span<const Record> records);
    qint64 Size() const;
    FileError Error() const { return m_error; }
    void Close();

private:
    enum class Outcome { Done, Refused, Failed };

    bool Fail(FileError error);
    // The one loop of TryLock (wait false) and Lock (wait true).
    LockState TakeLock(bool wait);
    bool NameLeadsHere() const;
    void RemoveLeftovers() const;
    // A new file of head and the old file's bytes from there up to keptEnd takes the name.
    Outcome Replace(const QByteArray& head, const struct stat& old, qint64 keptEnd);
    bool OverwriteInPlace(const QByteArray& head, qint64 from);

    QString m_name;
    int m_fd = -1;
    // The folder that holds the file and the file's name there, which a link may have led to.
    int m_folder = -1;
    QByteArray m_leaf;
    bool m_writable = false;
    FileError m_error = FileError::None;
};
