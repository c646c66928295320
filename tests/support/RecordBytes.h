#pragma once

// record.sav bytes built the tests' own way (QDataStream), not through the game's encoder, so
// that both can be compared.

#include <QByteArray>
#include <QDataStream>
#include <QDate>
#include <QIODevice>

// Today as the file stores it, counted here without the game's date helpers.
inline double TodayAsStored() {
    return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
}

// One 50-byte record: name bytes padded with spaces to 10, then the numbers little-endian,
// then 24 bytes of filler.
inline QByteArray RawRecord(QByteArray nameBytes, qint32 lines, qint32 score, double date,
                            char filler = '\0') {
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
    nameBytes = nameBytes.leftJustified(10, ' ', true);
    stream.writeRawData(nameBytes.constData(), 10);
    stream << lines << score << date;
    out.append(QByteArray(24, filler));
    return out;
}

inline QByteArray EmptyRaw() {
    return QByteArray(50, '\0');
}

// The score stored in place (1 to 5) of a file's bytes; 0 for a place cut short or missing.
inline qint32 StoredScoreAt(const QByteArray& file, int place) {
    const qsizetype at = qsizetype(place - 1) * 50;
    if (file.size() < at + 50)
        return 0;
    QDataStream stream(file.mid(at + 14, 4));
    stream.setByteOrder(QDataStream::LittleEndian);
    qint32 score = 0;
    stream >> score;
    return score;
}

// The file after a result (its 50 bytes) is entered as the game does it: at the first place
// whose score is lower, the lower places moved down by one, any bytes after place 5 kept. The
// file is unchanged when the result beats no place.
inline QByteArray AfterEntry(const QByteArray& before, const QByteArray& entry, qint32 score) {
    for (int place = 1; place <= 5; ++place) {
        if (!(StoredScoreAt(before, place) < score))
            continue;
        QByteArray after = before.left((place - 1) * 50).leftJustified((place - 1) * 50, '\0');
        after += entry;
        for (int moved = place; moved < 5; ++moved) {
            const QByteArray bytes = before.mid((moved - 1) * 50, 50);
            after += bytes.size() == 50 ? bytes : EmptyRaw();
        }
        return after + before.mid(250);
    }
    return before;
}
