#pragma once

#include <QByteArray>
#include <QString>

// Text in files is code page 936 (GBK, with "€" as the single byte 0x80). Each character
// the code page cannot hold becomes one "?", and the rest of the text is kept.
QByteArray EncodeGbk(const QString& text);
// Bytes that are not valid code page 936 decode to replacement characters; never fails.
QString DecodeGbk(const QByteArray& bytes);
