#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>

// Text in files is code page 936 (GBK, with "€" as the single byte 0x80). Each character
// the code page cannot hold becomes one "?", and the rest of the text is kept.
QByteArray EncodeGbk(const QString& text);
// Walks text one character at a time (a surrogate pair is one character) and hands each to
// visit with its code page 936 bytes, "?" for a character the code page cannot hold, until
// visit returns false.
void ForEachGbkCharacter(
    const QString& text,
    const std::function<bool(QStringView character, const QByteArray& bytes)>& visit);

// The length of the longest start of bytes that is at most max bytes long and ends after a
// whole character, so that cutting there splits no two-byte character.
qsizetype GbkWholeCharacters(QByteArrayView bytes, qsizetype max);

// Bytes that are not valid code page 936 decode to replacement characters; never fails.
QString DecodeGbk(const QByteArray& bytes);
