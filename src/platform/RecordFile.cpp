#include "RecordFile.h"

bool RecordFile::Open(const QString& name) {
    Close();
    m_file.setFileName(name);
    if (m_file.open(QIODevice::ReadWrite))
        return true;
    // A read-only file or folder still lets the ranking show what is stored.
    return m_file.open(QIODevice::ReadOnly);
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

void RecordFile::Close() {
    if (m_file.isOpen())
        m_file.close();
}
