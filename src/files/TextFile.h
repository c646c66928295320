#pragma once

#include "files/FileAccess.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// A text file read line by line; a line ends at CR LF, a lone CR or a lone LF.
class TextFile {
public:
    // Opens a name relative to the working directory for reading; only a regular file.
    bool Open(const QString& name);
    bool AtEnd() const;
    // The next line's bytes without their line end.
    QByteArray ReadLine();
    void Close();

private:
    QFile m_file;
};
