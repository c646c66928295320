// libFuzzer entry for reading help.txt as the help window does: any bytes on disk, read line by
// line and decoded from code page 936. Every byte is part of a line or of a line end, and no
// decoded line holds a line break.
#include "files/Gbk.h"
#include "files/TextFile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString name =
        QDir::tempPath() +
        QStringLiteral("/pelmora-fuzz-help-%1.txt").arg(QCoreApplication::applicationPid());
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            std::abort();
    }
    TextFile file;
    if (!file.Open(name))
        std::abort();
    qsizetype lineBytes = 0;
    int lines = 0;
    while (!file.AtEnd()) {
        const QByteArray line = file.ReadLine();
        if (line.contains('\r') || line.contains('\n'))
            std::abort();
        lineBytes += line.size();
        ++lines;
        const QString text = DecodeGbk(line);
        if (text.contains(QLatin1Char('\n')))
            std::abort();
        if (lines > bytes.size() + 1)
            std::abort(); // more lines than bytes: the reader does not advance
    }
    file.Close();
    // What is not line content is line ends, of which there are at most two bytes per line.
    const qsizetype ends = bytes.count('\r') + bytes.count('\n');
    if (lineBytes + ends != bytes.size() || ends > 2 * lines)
        std::abort();
    return 0;
}
