#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// Code page 936 bytes from the system's iconv, not from the game's own encoder.
inline QByteArray IconvGbk(const QString& text) {
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                          QStringLiteral("-t"), QStringLiteral("GBK")});
    if (!iconv.waitForStarted())
        return QByteArray("<iconv missing>");
    iconv.write(text.toUtf8());
    iconv.closeWriteChannel();
    iconv.waitForFinished();
    if (iconv.exitCode() != 0)
        return QByteArray("<iconv failed>");
    return iconv.readAllStandardOutput();
}
