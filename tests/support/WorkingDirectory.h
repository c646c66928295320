#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

// A fresh temporary folder that is the working directory for as long as this lives, so
// that the files the game reads and writes there (record.sav, help.txt) are the test's own.
class ScratchWorkingDirectory {
public:
    ScratchWorkingDirectory() : m_oldDir(QDir::currentPath()) {
        m_entered = m_dir.isValid() && QDir::setCurrent(m_dir.path());
    }
    ~ScratchWorkingDirectory() { QDir::setCurrent(m_oldDir); }
    ScratchWorkingDirectory(const ScratchWorkingDirectory&) = delete;
    ScratchWorkingDirectory& operator=(const ScratchWorkingDirectory&) = delete;

    bool Entered() const { return m_entered; }
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_oldDir;
    bool m_entered = false;
};
