#pragma once

#include "core/SoundPlayer.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

// A sound player for window tests: the cues are not what they test.
class SilentSound : public SoundPlayer {
public:
    void Play(const std::string&, SoundMode) override {}
};

// A window's label by the name its form gives it; a missing one fails the test that asks.
inline QLabel* LabelOf(const QWidget& window, const char* name) {
    QLabel* label = window.findChild<QLabel*>(QString::fromLatin1(name));
    if (label == nullptr)
        ADD_FAILURE() << "no label " << name;
    return label;
}

// The shown top-level window with this title, or nullptr.
inline QWidget* ShownWindow(const QString& title) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle() == title)
            return widget;
    return nullptr;
}

// Runs `act` on the modal dialog once it is up; gives up after a few seconds so that a
// dialog that never shows cannot hang the suite.
inline void WhenModal(std::function<void(QWidget*)> act) {
    auto* poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll->deleteLater();
            poll->stop();
            act(modal);
        } else if (++*tries > 300) {
            poll->deleteLater();
            poll->stop();
            ADD_FAILURE() << "no modal dialog appeared";
        }
    });
    poll->start(10);
}

// A form beside the game windows: its title, fixed at its size, a close box and no minimise
// or maximise button, modeless, parentless, destroyed on close, centred on the screen.
inline void ExpectFixedForm(const QWidget* window, const QString& title, QSize size) {
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_EQ(window->size(), size);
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

// One entry of a menu table: the menu itself first, then its items in order.
struct MenuEntry {
    const char* name;
    const char* caption; // nullptr: a separator
    const char* shortcut = "";
};

// The window's menu bar holds exactly these menus, each with exactly these items.
inline void ExpectMenus(const QMainWindow& window,
                        const std::vector<std::vector<MenuEntry>>& menus) {
    const QList<QAction*> top = window.menuBar()->actions();
    ASSERT_EQ(top.size(), static_cast<int>(menus.size()));
    for (std::size_t m = 0; m < menus.size(); ++m) {
        QAction* menuAction = top[static_cast<int>(m)];
        EXPECT_EQ(menuAction->objectName(), menus[m][0].name);
        EXPECT_EQ(menuAction->text(), QString::fromUtf8(menus[m][0].caption));
        ASSERT_NE(menuAction->menu(), nullptr);
        const QList<QAction*> items = menuAction->menu()->actions();
        ASSERT_EQ(items.size(), static_cast<int>(menus[m].size() - 1));
        for (std::size_t i = 1; i < menus[m].size(); ++i) {
            const MenuEntry& item = menus[m][i];
            QAction* action = items[static_cast<int>(i - 1)];
            SCOPED_TRACE(item.name);
            EXPECT_EQ(action->objectName(), item.name);
            EXPECT_EQ(action->isSeparator(), item.caption == nullptr);
            if (item.caption) {
                EXPECT_EQ(action->text(), QString::fromUtf8(item.caption));
            }
            EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(item.shortcut)));
        }
    }
}
