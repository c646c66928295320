#pragma once

#include "files/FileAccess.h"

#include <QByteArray>
#include <QString>

// The start of a text file, read at once, then taken line by line; a line ends at CR LF, a
// lone CR or a lone LF. Only the first bytes up to a limit are read, whatever the file's
// size: a file of a gigabyte costs no more than one of the limit.
class TextFile {
public:
    static constexpr qint64 DefaultLimit = 1 << 20;

    // Opens a name relative to the working directory for reading, only a regular file, and
    // reads its first limit bytes in bulk.
    bool Open(const QString& name, qint64 limit = DefaultLimit);
    bool AtEnd() const;
    // The next line's bytes without their line end.
    QByteArray ReadLine();
    // Whether the file holds more than its first limit bytes that were read.
    bool IsCut() const { return m_cut; }
    void Close();

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
    bool m_cut = false;
};
