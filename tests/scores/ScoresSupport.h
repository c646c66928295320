#pragma once

#include "support/Iconv.h"

// Helpers shared by the high-score tests. They build record.sav bytes their own way
// (QDataStream, iconv), not through the game's encoder, so that both can be compared.

#include <QByteArray>
#include <QDataStream>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Every test works in a fresh working directory of its own.
class ScoresDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_oldDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    }
    void TearDown() override { QDir::setCurrent(m_oldDir); }

    static void WriteFile(const QByteArray& bytes) {
        QFile file(QStringLiteral("record.sav"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static QByteArray ReadFile() {
        QFile file(QStringLiteral("record.sav"));
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray("<no file>");
        return file.readAll();
    }

    QTemporaryDir m_dir;
    QString m_oldDir;
};

// Runs body in a child process and returns its exit code (or -1 when it did not exit).
// With dropRoot the child gives up root first, so that file permissions bind it.
inline int RunInChild(const std::function<int()>& body, bool dropRoot) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (dropRoot && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(90);
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
