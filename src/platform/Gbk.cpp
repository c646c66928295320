/*
 * Converts text to GBK one character at a time, so a loss stays with its own character, and
 * decodes a whole byte array in one call.
 */
#include "Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

QByteArray EncodeGbk(const QString& text) {
    // Encode one character at a time, so that one the code page lacks becomes "?"
    // instead of whatever substitute the converter would pick.
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    QByteArray out;
    // No UTF-16 unit adds more than two bytes, so the buffer never has to grow.
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is encoded as one character, so losing it costs one "?" and not two.
        const qsizetype length = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QStringView one = QStringView(text).mid(i, length);
        i += length;
        if (one.size() == 1 && one.at(0).unicode() < 0x80) {
            out.append(static_cast<char>(one.at(0).unicode()));
            continue;
        }
        QByteArray bytes = encoder.encode(one);
        const bool lost = encoder.hasError() || bytes.isEmpty() || bytes == "?" ||
                          bytes.size() > 2 || static_cast<unsigned char>(bytes.at(0)) < 0x81;
        if (lost) {
            // Clears the error, which would otherwise count the following characters as lost too.
            encoder.resetState();
            out.append('?');
        } else {
            out.append(bytes);
        }
    }
    return out;
}

QString DecodeGbk(const QByteArray& bytes) {
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}
