// The game's windows under a dark desktop palette: what the game paints keeps its own
// colours, pixel for pixel; the standard dialogs follow the desktop and stay readable.
#include "app/GameWindows.h"
#include "support/Iconv.h"
#include "support/ScriptedRandom.h"
#include "support/Windows.h"
#include "support/WorkingDirectory.h"
#include "ui/duo/Block2.h"
#include "ui/info/FrmAbout.h"
#include "ui/info/FrmHelp.h"
#include "ui/options/FrmOption.h"
#include "ui/ranking/FrmPhb.h"
#include "ui/single/Block1.h"
#include "windowing/Appearance.h"
#include "windowing/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// The colours a dark desktop theme (Adwaita's dark variant, as Qt reads it from GTK) gives
// every window: light grey text on dark grey.
QPalette DarkDesktopPalette() {
    QPalette dark(QColor(0xf0, 0xf0, 0xf0), QColor(0x32, 0x32, 0x32), QColor(0x4b, 0x4b, 0x4b),
                  QColor(0x21, 0x21, 0x21), QColor(0x26, 0x26, 0x26), QColor(0xf0, 0xf0, 0xf0),
                  QColor(0x4b, 0x4b, 0x4b), QColor(0x24, 0x24, 0x24), QColor(0x32, 0x32, 0x32));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x91, 0x91, 0x91));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x91, 0x91, 0x91));
    return dark;
}

// The desktop's palette for as long as this lives. Qt hands a new palette to the open
// widgets by posted events, which are delivered at once.
class DesktopPalette {
public:
    explicit DesktopPalette(const QPalette& palette) : m_old(QApplication::palette()) {
        QApplication::setPalette(palette);
        QCoreApplication::sendPostedEvents();
    }
    ~DesktopPalette() {
        QApplication::setPalette(m_old);
        QCoreApplication::sendPostedEvents();
    }
    DesktopPalette(const DesktopPalette&) = delete;
    DesktopPalette& operator=(const DesktopPalette&) = delete;

private:
    QPalette m_old;
};

// The relative luminance and contrast ratio of the web's accessibility rules; 4.5 is the
// least that body text needs to be read.
double Luminance(const QColor& colour) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class AppTheme : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.Entered());
        // The help text's caret would blink between two pictures.
        m_flashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        QFile help(QStringLiteral("help.txt"));
        ASSERT_TRUE(help.open(QIODevice::WriteOnly));
        help.write(IconvGbk(QStringLiteral("一、游戏简介\r\n  七种方块从上方依次落下。\r\n")));
        help.close();
        random.Push(RandomFor(2, 7));
        windows = std::make_unique<GameWindows>(sound, random);
    }
    void TearDown() override {
        windows.reset();
        for (QWidget* window : QApplication::topLevelWidgets())
            delete window;
        QApplication::setCursorFlashTime(m_flashTime);
    }

    // The window as it is painted now.
    static QImage Shot(QWidget* window) { return window->grab().toImage(); }

    SilentSound sound;
    ScriptedRandom random;
    std::unique_ptr<GameWindows> windows;

private:
    ScratchWorkingDirectory m_dir;
    int m_flashTime = 0;
};

// Each window is opened under the plain palette and again under the dark one, as a player
// starts the game under a theme, and once more turned dark while it is open.
TEST_F(AppTheme, WhatTheGamePaintsKeepsItsPixelsUnderADarkPalette) {
    struct Case {
        const char* name;
        std::function<QWidget*()> open;
    };
    // A game window made afresh and in play: the scripted random numbers give the same
    // items every time.
    const auto started = [this](bool twoPlayers) -> QWidget* {
        windows.reset();
        windows = std::make_unique<GameWindows>(sound, random);
        QMainWindow& window = twoPlayers ? static_cast<QMainWindow&>(windows->TwoPlayerWindow())
                                         : windows->SinglePlayerWindow();
        window.show();
        window.findChild<QAction*>(QStringLiteral("start"))->trigger();
        return &window;
    };
    const std::vector<Case> cases = {
        {"one-player window in play, its captions shown", [&] { return started(false); }},
        {"two-player window in play", [&] { return started(true); }},
        {"help window", [] { return ShowFrmHelp(); }},
        {"About window", [] { return ShowFrmAbout(); }},
        {"ranking window", [] { return ShowFrmPhb(); }},
        {"options dialog", [] { return ShowFrmOption([](int) {}); }},
    };
    // A game window is only hidden: closing it would end the program.
    const auto close = [](QWidget* window) {
        if (qobject_cast<QMainWindow*>(window))
            window->hide();
        else
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* window = c.open();
        ASSERT_NE(window, nullptr);
        const QImage plain = Shot(window);
        close(window);

        DesktopPalette desktop(DarkDesktopPalette());
        window = c.open();
        ASSERT_NE(window, nullptr);
        const QImage dark = Shot(window);
        EXPECT_EQ(plain.size(), dark.size());
        EXPECT_TRUE(plain == dark);
        close(window);
    }
    // Turned dark while open.
    QWidget* help = ShowFrmHelp();
    const QImage before = Shot(help);
    DesktopPalette desktop(DarkDesktopPalette());
    EXPECT_TRUE(before == Shot(help));
}

// The same dark palette does reach a window of no fixed colours, so the pixels above stay
// because the game keeps them, not because the palette never arrived.
TEST_F(AppTheme, TheDarkPaletteReachesAWindowWithoutTheGameColours) {
    QWidget window;
    window.resize(100, 40);
    QLabel label(QStringLiteral("得分:"), &window);
    window.show();
    const QImage plain = Shot(&window);
    DesktopPalette desktop(DarkDesktopPalette());
    EXPECT_FALSE(plain == Shot(&window));
}

// On a plain desktop the game's colours are the very colours every window had before, as
// painted (eight bits a channel).
TEST_F(AppTheme, OnAPlainDesktopTheGameColoursAreTheDesktopsOwn) {
    const QPalette desktop = QApplication::palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            EXPECT_EQ(GamePalette().color(group, QPalette::ColorRole(role)).rgba(),
                      desktop.color(group, QPalette::ColorRole(role)).rgba())
                << "group " << group << " role " << role;
}

// A message box and the name prompt opened over a game window follow the desktop's palette,
// whole: their text stands out from their background.
TEST_F(AppTheme, StandardDialogsFollowTheDesktopAndStayReadable) {
    Block1& block1 = windows->SinglePlayerWindow();
    block1.show();
    DesktopPalette desktop(DarkDesktopPalette());
    struct Seen {
        QColor text, background, buttonText, button, fieldText, field;
    };
    // Notes the dialog's colours once it is up and closes it; a dialog that never shows fails
    // the test instead of hanging it.
    const auto answerWhenShown = [](Seen& seen) {
        auto* poll = new QTimer;
        auto tries = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, &seen] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog && ++*tries < 300)
                return;
            poll->stop();
            poll->deleteLater();
            ASSERT_NE(dialog, nullptr) << "no dialog appeared";
            const QPalette& p = dialog->palette();
            seen = {p.color(QPalette::WindowText), p.color(QPalette::Window),
                    p.color(QPalette::ButtonText), p.color(QPalette::Button),
                    p.color(QPalette::Text),       p.color(QPalette::Base)};
            dialog->close();
        });
        poll->start(10);
    };
    Seen box, prompt;
    answerWhenShown(box);
    MessageBox(&block1, QStringLiteral("成绩无法保存"));
    answerWhenShown(prompt);
    InputBox(&block1, QStringLiteral("请输入您的大名："), QStringLiteral("恭喜恭喜"), QString());
    for (const Seen& seen : {box, prompt}) {
        EXPECT_EQ(seen.background, QColor(0x32, 0x32, 0x32));
        EXPECT_GE(Contrast(seen.text, seen.background), 4.5);
        EXPECT_GE(Contrast(seen.buttonText, seen.button), 4.5);
        EXPECT_GE(Contrast(seen.fieldText, seen.field), 4.5);
    }
}

} // namespace
