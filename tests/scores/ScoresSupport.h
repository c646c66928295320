#pragma once

#include "support/Iconv.h"
#include "support/RecordBytes.h"
#include "support/WorkingDirectory.h"

// Helpers shared by the high-score tests.

#include <QByteArray>
#include <QDataStream>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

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
