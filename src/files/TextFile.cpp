#include "files/TextFile.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool TextFile::Open(const QString& name, qint64 limit) {
    Close();
    FileError error = FileError::None;
    const int fd = OpenRegularFile(name, O_RDONLY, error);
    if (fd < 0)
        return false;
    // One read or a few for the whole text, into a buffer no bigger than the file says it is
    // (a sparse file of a gigabyte asks for no gigabyte) and never bigger than the limit.
    struct stat info {};
    const qint64 claimed = fstat(fd, &info) == 0 ? qint64(info.st_size) : 0;
    m_bytes.resize(qsizetype(std::clamp<qint64>(claimed + 1, 1, limit + 1)));
    qsizetype got = 0;
    for (;;) {
        if (got == m_bytes.size()) {
            if (got > limit)
                break;
            m_bytes.resize(qsizetype(std::min<qint64>(2 * qint64(got), limit + 1)));
        }
        const ssize_t n = read(fd, m_bytes.data() + got, size_t(m_bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    close(fd);
    // One byte more than the limit was asked for, to tell a cut file from one of just the
    // limit's size.
    m_cut = got > limit;
    m_bytes.truncate(std::min<qsizetype>(got, qsizetype(limit)));
    return true;
}

bool TextFile::AtEnd() const {
    return m_at >= m_bytes.size();
}

QByteArray TextFile::ReadLine() {
    const char* begin = m_bytes.constData() + m_at;
    const char* end = m_bytes.constData() + m_bytes.size();
    const char* stop = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
    QByteArray line(begin, stop - begin);
    if (stop != end)
        stop += *stop == '\r' && stop + 1 != end && stop[1] == '\n' ? 2 : 1;
    m_at = stop - m_bytes.constData();
    return line;
}

void TextFile::Close() {
    m_bytes.clear();
    m_at = 0;
    m_cut = false;
}
