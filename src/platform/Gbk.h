#pragma once

#include <QByteArray>
#include <QString>

// Text in files is code page 936. Characters it cannot hold become "?".
QByteArray EncodeGbk(const QString& text);
// Bytes that are not valid code page 936 decode to replacement characters; never fails.
QString DecodeGbk(const QByteArray& bytes);
