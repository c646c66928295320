#include "app/GameWindows.h"
#include "engine/ItemTable.h"
#include "settings/ModBlock.h"
#include "support/ScriptedRandom.h"
#include "support/Windows.h"
#include "support/WorkingDirectory.h"
#include "ui/duo/Block2.h"
#include "ui/single/Block1.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

QWidget* RankingWindow() {
    return ShownWindow(QStringLiteral("游戏排行榜"));
}

// Where a window of this outer size stands when it is centred on the screen.
QPoint CentredPlace(const QSize& outer) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return {screen.x() + (screen.width() - outer.width()) / 2,
            screen.y() + (screen.height() - outer.height()) / 2};
}

// The program as it starts, in a scratch working directory so that record.sav lands there.
class Program : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.Entered());
        windows = std::make_unique<GameWindows>(sound, random);
    }
    void TearDown() override {
        for (const char* title : {"游戏排行榜", "游戏设定"})
            if (QWidget* shown = ShownWindow(QString::fromUtf8(title)))
                shown->close();
        windows.reset();
    }

    void ShowBlock1() {
        Block1& block1 = windows->SinglePlayerWindow();
        block1.show();
        block1.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&block1));
    }
    QAction* Action(QWidget& window, const char* name) const {
        return window.findChild<QAction*>(QString::fromLatin1(name));
    }

    SilentSound sound;
    ScriptedRandom random;
    std::unique_ptr<GameWindows> windows;

private:
    ScratchWorkingDirectory m_dir;
};

// The load: the settings' defaults, Block1 centred, the shape table, Block2 loaded hidden
// and centred by itself; nothing is shown until the program shows Block1.
TEST_F(Program, StartsWithDefaultsBothWindowsCentredAndNothingShown) {
    windows.reset();
    ModBlock::Speed = 7;
    ModBlock::BlockColor = 3;
    ModBlock::PlayerCount = 2;
    ModBlock::AddLineBasis = ModBlock::StandScore;
    windows = std::make_unique<GameWindows>(sound, random);
    EXPECT_EQ(ModBlock::Speed, 0);
    EXPECT_EQ(ModBlock::BlockColor, 9);
    EXPECT_EQ(ModBlock::PlayerCount, 1);
    EXPECT_EQ(ModBlock::AddLineBasis, 1);
    EXPECT_EQ(ItemCellsOf(6, 0), (ItemCells{{{5, 1}, {5, 2}, {6, 1}, {6, 2}}}));

    Block1& block1 = windows->SinglePlayerWindow();
    Block2& block2 = windows->TwoPlayerWindow();
    EXPECT_FALSE(block1.isVisible());
    EXPECT_FALSE(block2.isVisible());
    EXPECT_EQ(block1.pos(), CentredPlace(block1.sizeHint()));
    EXPECT_EQ(block2.pos(), CentredPlace(block2.size()));
    EXPECT_EQ(block2.centralWidget()->size(), QSize(704, 453));
    EXPECT_EQ(block2.windowTitle(), "Pelmora");
    EXPECT_FALSE(block1.Timer1.Enabled());
    EXPECT_FALSE(block2.Timer1.Enabled());
    EXPECT_FALSE(block2.Timer2.Enabled());
}

// Confirming the options with two players hides Block1 and shows the two-player window;
// one player, confirmed from the two-player window's own menu, brings it back. The game
// there stays as it was, stopped.
TEST_F(Program, OptionsSwitchBetweenTheGameWindows) {
    ShowBlock1();
    Block1& block1 = windows->SinglePlayerWindow();
    Block2& block2 = windows->TwoPlayerWindow();
    random.Push(RandomFor(6, 7));
    Action(block1, "start")->trigger();
    const int itemX = block1.Game().Field().ItemX;
    for (const int players : {2, 1}) {
        SCOPED_TRACE(players);
        QWidget& from = players == 2 ? static_cast<QWidget&>(block1) : block2;
        QAction* option = Action(from, "option");
        ASSERT_NE(option, nullptr);
        option->trigger();
        QWidget* dialog = ShownWindow(QStringLiteral("游戏设定"));
        ASSERT_NE(dialog, nullptr);
        auto* choice =
            dialog->findChild<QAbstractButton*>(players == 2 ? "OpPlayer2" : "OpPlayer1");
        ASSERT_NE(choice, nullptr);
        choice->click();
        auto* ok = dialog->findChild<QAbstractButton*>("Cmd_Ok");
        ASSERT_NE(ok, nullptr);
        ok->click();
        EXPECT_EQ(block1.isVisible(), players == 1);
        EXPECT_EQ(block2.isVisible(), players == 2);
    }
    EXPECT_FALSE(block1.Timer1.Enabled());
    EXPECT_EQ(block1.Game().Field().ItemX, itemX);
}

// What the options dialog stores reaches both games, whichever window opened it: the attack
// rule as it is clicked, the speed with the confirmation, in the game that is running.
TEST_F(Program, StoredOptionsReachBothGames) {
    ShowBlock1();
    Block1& block1 = windows->SinglePlayerWindow();
    Block2& block2 = windows->TwoPlayerWindow();
    random.Push(RandomFor(6, 7));
    Action(block1, "start")->trigger();
    Action(block1, "option")->trigger();
    QWidget* dialog = ShownWindow(QStringLiteral("游戏设定"));
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QAbstractButton*>("OpPlayer2")->click();
    dialog->findChild<QAbstractButton*>("OpLine_1")->click();
    EXPECT_EQ(block2.Game().Settings().AddLineLines, 1);
    EXPECT_EQ(block1.Game().Settings().AddLineLines, 1);
    dialog->findChild<QAbstractButton*>("OpPlayer1")->click();
    auto* speed = dialog->findChild<QComboBox*>("CombSpeed");
    ASSERT_NE(speed, nullptr);
    speed->setCurrentIndex(speed->findText("5"));
    dialog->findChild<QAbstractButton*>("Cmd_Ok")->click();
    EXPECT_EQ(block1.Game().Settings().Speed, 5);
    EXPECT_EQ(block1.Game().FallInterval(), 150);
    EXPECT_EQ(block2.Game().Settings().Speed, 5);
}

// Closing Block1 or its exit command leaves the event loop at once, although the hidden
// two-player window and the ranking window still exist.
TEST_F(Program, CloseAndExitEndTheProgram) {
    ShowBlock1();
    Block1& block1 = windows->SinglePlayerWindow();
    for (bool useExit : {false, true}) {
        SCOPED_TRACE(useExit ? "exit" : "close");
        Action(block1, "GamePhb")->trigger();
        ASSERT_NE(RankingWindow(), nullptr);
        QTimer::singleShot(0, &block1, [this, &block1, useExit] {
            if (useExit)
                Action(block1, "exit")->trigger();
            else
                block1.close();
        });
        // Should the program not end, this fails instead of hanging.
        QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_FALSE(windows->TwoPlayerWindow().isVisible());
        block1.show();
    }
}

} // namespace
