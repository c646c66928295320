#include "platform/RecordFile.h"

#include <algorithm>

bool RecordFile::Open(const QString& name) {
    Close();
    m_file.setFileName(name);
    // Unbuffered, so that a write that fails is not retried by a later flush or close.
    if (m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return true;
    // A read-only file or folder still lets the ranking show what is stored.
    return m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool RecordFile::Read(int number, Record& record) {
    record.fill(0);
    if (!m_file.isOpen() || number < 1)
        return false;
    const qint64 offset = qint64(number - 1) * RecordLength;
    if (offset >= m_file.size())
        return true;
    if (!m_file.seek(offset))
        return false;
    const qint64 got = m_file.read(reinterpret_cast<char*>(record.data()), RecordLength);
    if (got < 0) {
        record.fill(0);
        return false;
    }
    // A record cut short by the end of the file reads as the empty record.
    if (got < RecordLength)
        record.fill(0);
    return true;
}

bool RecordFile::Write(int number, const Record& record) {
    if (!IsWritable() || number < 1)
        return false;
    const qint64 offset = qint64(number - 1) * RecordLength;
    if (m_file.size() < offset && !m_file.resize(offset))
        return false;
    if (!m_file.seek(offset))
        return false;
    if (m_file.write(reinterpret_cast<const char*>(record.data()), RecordLength) != RecordLength)
        return false;
    return m_file.flush();
}

bool RecordFile::WriteRecords(int first, std::span<const Record> records) {
    if (!IsWritable() || first < 1)
        return false;
    const qint64 oldSize = m_file.size();
    qint64 start = qint64(first - 1) * RecordLength;
    QByteArray bytes;
    if (start > oldSize) {
        // A gap before the first record reads as empty records, as it would after Write.
        bytes.fill('\0', start - oldSize);
        start = oldSize;
    }
    for (const Record& record : records)
        bytes.append(reinterpret_cast<const char*>(record.data()), RecordLength);
    const qint64 end = start + bytes.size();
    if (end > oldSize) {
        const qint64 at = std::max(start, oldSize);
        const qint64 length = end - at;
        if (!m_file.seek(at) || m_file.write(bytes.constData() + (at - start), length) != length) {
            m_file.resize(oldSize);
            return false;
        }
    }
    const qint64 inside = std::min(end, oldSize) - start;
    if (inside > 0) {
        if (!m_file.seek(start) || m_file.write(bytes.constData(), inside) != inside)
            return false;
    }
    return true;
}

void RecordFile::Close() {
    if (m_file.isOpen())
        m_file.close();
}
