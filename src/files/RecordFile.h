#pragma once

#include "files/FileAccess.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <span>

// A file of fixed 50-byte records, numbered from 1. A record wholly or partly beyond the
// end reads as zeros; writing grows the file. Every failure is returned, never thrown, and
// Error() says why.
//
// Several copies of the game may share one file. A change is a transaction: Lock, then Read
// what is stored now, then WriteRecords, then Close. A write replaces the whole file at once,
// so that a kill at any moment leaves either the old or the new file, never a mix.
class RecordFile {
public:
    static constexpr int RecordLength = 50;
    using Record = std::array<std::uint8_t, RecordLength>;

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
    // Waits a short while for the exclusive lock that the other copies of the game take for
    // their changes; false when it stays taken (Busy) or the file is gone. Released by Close.
    bool Lock();
    bool Read(int number, Record& record);
    // Writes consecutive records from number first on, keeping every other byte of the file;
    // a gap before first reads as empty records. The file is replaced as a whole, or, failing
    // that, left exactly as it was.
    bool WriteRecords(int first, std::span<const Record> records);
    qint64 Size() const;
    FileError Error() const { return m_error; }
    void Close();

private:
    bool Fail(FileError error);
    bool Replace(const QByteArray& head, qint64 keepFrom);
    bool OverwriteInPlace(const QByteArray& head, qint64 from);

    QString m_name;
    int m_fd = -1;
    bool m_writable = false;
    FileError m_error = FileError::None;
};
