#include "files/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
// The code page 936 bytes of one character (one code point), or "?" when the code page
// has no place for it. A fresh converter each time: once a converter has met a character
// it cannot encode, it keeps reporting the error for everything after it.
QByteArray EncodeOne(QStringView one) {
    if (one.at(0).unicode() < 0x80)
        return QByteArray(1, static_cast<char>(one.at(0).unicode()));
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(one);
    // Besides reported errors, refuse a stand-in from outside the code page: a non-ASCII
    // character never becomes ASCII, and no character takes more than two bytes.
    const bool lost = encoder.hasError() || bytes.isEmpty() || bytes.size() > 2 ||
                      static_cast<unsigned char>(bytes.at(0)) < 0x80;
    return lost ? QByteArray("?") : bytes;
}
} // namespace

QByteArray EncodeGbk(const QString& text) {
    QStringEncoder whole("GBK", QStringConverter::Flag::Stateless);
    QByteArray bytes = whole.encode(text);
    if (!whole.hasError())
        return bytes;

    // Something cannot be held: go character by character so that each such character,
    // and only it, becomes "?".
    QByteArray out;
    out.reserve(text.size() * 2);
    ForEachGbkCharacter(text, [&out](QStringView, const QByteArray& one) {
        out.append(one);
        return true;
    });
    return out;
}

void ForEachGbkCharacter(
    const QString& text,
    const std::function<bool(QStringView character, const QByteArray& bytes)>& visit) {
    for (qsizetype i = 0; i < text.size();) {
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const QStringView one = QStringView(text).mid(i, pair ? 2 : 1);
        i += one.size();
        if (!visit(one, EncodeOne(one)))
            return;
    }
}

qsizetype GbkWholeCharacters(QByteArrayView bytes, qsizetype max) {
    // A lead byte 0x81 to 0xfe and a trail byte 0x40 to 0xfe but 0x7f make one character;
    // every other byte is one on its own, as the decoder takes them.
    const auto lead = [](unsigned char c) { return c >= 0x81 && c <= 0xfe; };
    const auto trail = [](unsigned char c) { return c >= 0x40 && c <= 0xfe && c != 0x7f; };
    qsizetype at = 0;
    while (at < bytes.size()) {
        const bool pair = lead(static_cast<unsigned char>(bytes[at])) && at + 1 < bytes.size() &&
                          trail(static_cast<unsigned char>(bytes[at + 1]));
        const qsizetype next = at + (pair ? 2 : 1);
        if (next > max)
            break;
        at = next;
    }
    return at;
}

QString DecodeGbk(const QByteArray& bytes) {
    // The converter silently drops a lead byte cut off at the very end; a line feed after it,
    // which is never a trail byte, makes it come out as a replacement character instead.
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes + '\n');
    text.chop(1);
    return text;
}
