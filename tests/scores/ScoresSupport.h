#pragma once

#include "support/Iconv.h"
#include "support/RecordBytes.h"
#include "support/WorkingDirectory.h"

#include "scores/HighScores.h"

// Helpers shared by the high-score tests.

#include <QByteArray>
#include <QDataStream>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Every test works in a fresh working directory of its own.
class ScoresDirTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.Entered()); }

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

    ScratchWorkingDirectory m_dir;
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

// A result a test stores.
struct Result {
    int score;
    QByteArray name;
};

// The five places the results make, best first, as "name:score" words (":0" for a place
// left empty), for messages that read well.
inline QString BestFive(std::vector<Result> results) {
    std::stable_sort(results.begin(), results.end(),
                     [](const Result& a, const Result& b) { return a.score > b.score; });
    QStringList words;
    for (std::size_t i = 0; i < PlaceCount; ++i) {
        words << (i < results.size() ? QString::fromLatin1(results[i].name) + QLatin1Char(':') +
                                           QString::number(results[i].score)
                                     : QStringLiteral(":0"));
    }
    return words.join(QLatin1Char(' '));
}
