#pragma once

#include <QFile>
#include <QString>

#include <array>
#include <cstdint>
#include <span>

// A file of fixed 50-byte records, numbered from 1. A record wholly or partly beyond the
// end reads as zeros; writing grows the file. Every failure is returned, never thrown.
class RecordFile {
public:
    static constexpr int RecordLength = 50;
    using Record = std::array<std::uint8_t, RecordLength>;

    // Opens a name relative to the working directory for reading and writing, creating a
    // missing file. Falls back to read-only access when the file cannot be written.
    bool Open(const QString& name);
    bool IsOpen() const { return m_file.isOpen(); }
    bool IsWritable() const { return m_file.isOpen() && m_file.isWritable(); }
    bool Read(int number, Record& record);
    bool Write(int number, const Record& record);
    // Writes consecutive records from number first on. The part beyond the old end goes
    // first and is cut off again when it fails, so a failed write leaves the records that
    // were stored before as they were, unless the disk fails in the middle of a rewrite.
    bool WriteRecords(int first, std::span<const Record> records);
    qint64 Size() const { return m_file.isOpen() ? m_file.size() : 0; }
    void Close();

private:
    QFile m_file;
};
