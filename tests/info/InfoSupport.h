#pragma once

#include "support/Iconv.h"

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
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_oldDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    }
    void TearDown() override {
        for (QWidget* window : QApplication::topLevelWidgets())
            delete window;
        QDir::setCurrent(m_oldDir);
    }

    static void WriteFile(const QString& name, const QByteArray& bytes) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A window made at 12 twips per pixel: fixed at its form size, a close box and no
    // minimise or maximise button, modeless, destroyed on close, centred on the screen.
    static void ExpectInfoWindow(QWidget* window, const QString& title, QSize twips) {
        EXPECT_EQ(window->windowTitle(), title);
        EXPECT_EQ(window->size(), twips / 12);
        EXPECT_EQ(window->minimumSize(), window->size());
        EXPECT_EQ(window->maximumSize(), window->size());
        EXPECT_TRUE(window->isWindow());
        EXPECT_EQ(window->parentWidget(), nullptr);
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(window->isModal());
        EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        EXPECT_LE(std::abs(window->frameGeometry().center().x() - screen.center().x()), 8);
        EXPECT_LE(std::abs(window->frameGeometry().center().y() - screen.center().y()), 20);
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

    QTemporaryDir m_dir;
    QString m_oldDir;
};
