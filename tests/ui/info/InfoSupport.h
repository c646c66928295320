#pragma once

#include "support/Iconv.h"
#include "support/Windows.h"
#include "support/WorkingDirectory.h"

// Helpers shared by the help and About window tests.

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

// Every test works in a fresh working directory of its own and starts without open windows.
class InfoDirTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.Entered()); }
    void TearDown() override {
        for (QWidget* window : QApplication::topLevelWidgets())
            delete window;
    }

    static void WriteFile(const QString& name, const QByteArray& bytes) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A window made at 12 twips per pixel: fixed at its form size, a close box and no
    // minimise or maximise button, modeless, destroyed on close, centred on the screen.
    static void ExpectInfoWindow(QWidget* window, const QString& title, QSize twips) {
        ExpectFixedForm(window, title, twips / 12);
    }

    static void ExpectTwips(QWidget* widget, QRect twips) {
        ASSERT_TRUE(widget);
        EXPECT_EQ(widget->geometry(),
                  QRect(twips.x() / 12, twips.y() / 12, twips.width() / 12, twips.height() / 12))
            << widget->objectName().toStdString();
    }

    // Pixels of the given colour inside the widget's part of the window's image.
    static int CountColour(const QImage& shot, QWidget* widget, QColor colour) {
        const QRect area = widget->geometry();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += QColor(shot.pixel(x, y)) == colour ? 1 : 0;
        return count;
    }

    // With INFO_SHOT_DIR set, a test keeps its picture there for a look by eye.
    static void KeepShot(const QImage& shot, const QString& name) {
        const QString dir = qEnvironmentVariable("INFO_SHOT_DIR");
        if (!dir.isEmpty())
            shot.save(dir + QLatin1Char('/') + name);
    }

    ScratchWorkingDirectory m_dir;
};
