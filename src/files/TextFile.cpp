#include "files/TextFile.h"

#include <fcntl.h>
#include <unistd.h>

bool TextFile::Open(const QString& name) {
    Close();
    FileError error = FileError::None;
    const int fd = OpenRegularFile(name, O_RDONLY, error);
    if (fd < 0)
        return false;
    if (m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    close(fd);
    return false;
}

bool TextFile::AtEnd() const {
    return !m_file.isOpen() || m_file.atEnd();
}

QByteArray TextFile::ReadLine() {
    QByteArray line;
    char c = 0;
    while (m_file.isOpen() && m_file.getChar(&c)) {
        if (c == '\n')
            break;
        if (c == '\r') {
            char next = 0;
            if (m_file.getChar(&next) && next != '\n')
                m_file.ungetChar(next);
            break;
        }
        line.append(c);
    }
    return line;
}

void TextFile::Close() {
    if (m_file.isOpen())
        m_file.close();
}
