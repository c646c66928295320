// The game played as players play it on pads: SDL's virtual pads, read on the GUI thread as
// the game's watcher reads them, their keys handed to the active window as the game hands
// them, with a repeat clock the test moves.
#include "app/GameWindows.h"
#include "engine/ItemTable.h"
#include "input/PadKeys.h"
#include "input/SdlPads.h"
#include "support/Iconv.h"
#include "support/RecordBytes.h"
#include "support/ScriptedRandom.h"
#include "support/VirtualPad.h"
#include "support/Windows.h"
#include "support/WorkingDirectory.h"
#include "ui/duo/Block2.h"
#include "ui/single/Block1.h"
#include "windowing/ActiveWindowKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using std::chrono::milliseconds;

namespace {

// The O item.
constexpr int O = 6;

QWidget* RankingWindow() {
    return ShownWindow(QStringLiteral("游戏排行榜"));
}

// Rows 3 to 20 full but for column 3: the next item has no room to fall, and the game ends
// at the next tick.
void FillToTheTop(Playfield& field) {
    for (int row = 3; row <= 20; ++row)
        for (int column = 1; column <= 10; ++column)
            field.SetBoardData(row, column, column == 3 ? 0 : 1);
}

class AppPads : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.Entered());
        const PadSdl* sdl = LoadPadSdl();
        ASSERT_NE(sdl, nullptr);
        m_sdl = std::make_unique<SdlPads>(*sdl);
        ASSERT_TRUE(m_sdl->Start());
        windows = std::make_unique<GameWindows>(sound, random);
    }
    void TearDown() override {
        if (QWidget* ranking = RankingWindow())
            ranking->close();
        windows.reset();
    }

    void Activate(QWidget& window) {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    std::unique_ptr<VirtualPad> Plug(const char* name) {
        auto pad = std::make_unique<VirtualPad>(name);
        EXPECT_TRUE(pad->Attached());
        Pump();
        return pad;
    }
    void Pump() { m_sdl->Pump(m_keys); }
    void Hold(VirtualPad& pad, SDL_GameControllerButton button, bool down = true) {
        pad.Button(button, down);
        Pump();
    }
    void Click(VirtualPad& pad, SDL_GameControllerButton button) {
        Hold(pad, button, true);
        Hold(pad, button, false);
    }
    // Moves the repeat clock on, with the repeats it makes.
    void Advance(milliseconds length) { AdvanceRepeats(m_keys, m_now, length); }
    // Runs `act` once a modal dialog is up and active, from the dialog's own loop.
    static void WhenActiveModal(std::function<void(QWidget&)> act) {
        auto* poll = new QTimer;
        auto tries = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, act] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && QApplication::activeWindow() == modal) {
                poll->deleteLater();
                poll->stop();
                act(*modal);
            } else if (++*tries > 500) {
                poll->deleteLater();
                poll->stop();
                ADD_FAILURE() << "no active modal dialog";
                if (modal)
                    modal->close();
            }
        });
        poll->start(10);
    }

    SilentSound sound;
    ScriptedRandom random;
    std::unique_ptr<GameWindows> windows;
    static constexpr KeyRepeat Repeat{milliseconds(400), milliseconds(50)};

private:
    ScratchWorkingDirectory m_dir;
    std::unique_ptr<SdlPads> m_sdl;
    ActiveWindowKeys m_target;
    milliseconds m_now{0};
    PadKeys m_keys{m_target, Repeat, [this] { return m_now; }};
};

// One player, from the first screen to the ranking window on the pad alone: Start begins a
// game, the D-pad moves, A turns, Down drops fast; a fast drop and a turn held through the
// game over do nothing in the name prompt; A there takes the name it offers, A in the
// ranking window presses 确定; record.sav holds the result.
TEST_F(AppPads, OnePlayerPlaysToTheRankingWithoutTheKeyboard) {
    Block1& block1 = windows->SinglePlayerWindow();
    Activate(block1);
    // The first item an O in state 0 (columns 5 and 6), the next a T.
    for (float r : {RandomFor(6, 7), RandomFor(0, 4), RandomFor(1, 7), RandomFor(0, 4)})
        random.Push(r);
    auto pad = Plug("player");
    SingleGame& game = block1.Game();

    Click(*pad, SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(block1.Timer1.Enabled());
    const int x = game.Field().ItemX;
    Click(*pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(game.Field().ItemX, x + 1);
    pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    Pump();
    EXPECT_EQ(game.Field().ItemX, x);
    // Held, the stick slides the item on at the desktop's repeat.
    Advance(Repeat.Delay + Repeat.Interval);
    EXPECT_EQ(game.Field().ItemX, x - 2);
    pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    Pump();
    const int state = game.Field().ItemState;
    Click(*pad, SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(game.Field().ItemState, (state + 1) % 4);
    Click(*pad, SDL_CONTROLLER_BUTTON_BACK);
    EXPECT_FALSE(block1.Timer1.Enabled());
    Hold(*pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(block1.Timer1.Interval(), 10);
    Hold(*pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    EXPECT_EQ(block1.Timer1.Interval(), 300);

    // The game ends with points while Down, the stick to the left and A are held. Their
    // repeats and releases do nothing in the name prompt: the cursor stays, the name stays
    // selected, the prompt stays open.
    FillToTheTop(game.Field());
    game.Field().Score = 100;
    game.Field().LineCount = 1;
    random.Push(0.0f);
    Hold(*pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Hold(*pad, SDL_CONTROLLER_BUTTON_A);
    pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    Pump();
    bool keptOpen = false;
    QString offered, selectedAfter;
    int cursor = -1, cursorAfter = -2;
    WhenActiveModal([&](QWidget& prompt) {
        auto* text = prompt.findChild<QLineEdit*>();
        ASSERT_NE(text, nullptr);
        offered = text->selectedText();
        cursor = text->cursorPosition();
        Advance(Repeat.Delay * 3);
        Hold(*pad, SDL_CONTROLLER_BUTTON_A, false);
        pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
        Pump();
        selectedAfter = text->selectedText();
        cursorAfter = text->cursorPosition();
        keptOpen = prompt.isVisible();
        Click(*pad, SDL_CONTROLLER_BUTTON_A);
    });
    game.Tick();
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(offered, QStringLiteral("匿名"));
    EXPECT_EQ(selectedAfter, offered);
    EXPECT_EQ(cursorAfter, cursor);
    EXPECT_FALSE(block1.Timer1.Enabled());

    const QByteArray stored =
        RawRecord(IconvGbk(QStringLiteral("匿名")), 1, 100, TodayAsStored()).left(26);
    QFile record(QStringLiteral("record.sav"));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_EQ(record.read(26).toHex(' '), stored.toHex(' '));
    record.close();

    // Down, still held from the game, repeats into the ranking window: the focus stays on
    // 确定, which A presses.
    QWidget* ranking = RankingWindow();
    ASSERT_NE(ranking, nullptr);
    Activate(*ranking);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName(), QStringLiteral("CmdOK"));
    Advance(Repeat.Delay * 3);
    EXPECT_EQ(QApplication::focusWidget(), focused);
    Hold(*pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    Click(*pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(RankingWindow(), nullptr);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_EQ(record.read(26).toHex(' '), stored.toHex(' '));
}

// Two players on two pads, the first pad player 1 and the second player 2, to the end of a
// match: the game-over box is closed with A.
TEST_F(AppPads, TwoPlayersPlayAMatchToItsEnd) {
    windows->SwitchWindows(2);
    Block2& block2 = windows->TwoPlayerWindow();
    Activate(block2);
    auto one = Plug("player 1");
    auto two = Plug("player 2");
    DuoGame& game = block2.Game();

    Click(*two, SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(block2.Timer1.Enabled());
    ASSERT_TRUE(block2.Timer2.Enabled());
    const int x1 = game.Field(1).ItemX;
    const int x2 = game.Field(2).ItemX;
    Click(*one, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    Click(*two, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(game.Field(1).ItemX, x1 - 1);
    EXPECT_EQ(game.Field(2).ItemX, x2 + 1);
    Hold(*one, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(block2.Timer1.Interval(), 10);
    EXPECT_EQ(block2.Timer2.Interval(), 300);
    Hold(*two, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(block2.Timer2.Interval(), 10);
    Hold(*one, SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    Hold(*two, SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    EXPECT_EQ(block2.Timer1.Interval(), 300);
    EXPECT_EQ(block2.Timer2.Interval(), 300);
    Click(*one, SDL_CONTROLLER_BUTTON_BACK);
    EXPECT_FALSE(block2.Timer1.Enabled());
    EXPECT_FALSE(block2.Timer2.Enabled());
    // A turn is player 1's way back into a paused match, and only player 1's.
    Click(*one, SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(block2.Timer1.Enabled());
    EXPECT_FALSE(block2.Timer2.Enabled());
    Click(*two, SDL_CONTROLLER_BUTTON_B);
    EXPECT_TRUE(block2.Timer2.Enabled());

    // Player 2's field fills up: the match ends with the box, which player 1's A closes.
    FillToTheTop(game.Field(2));
    game.Field(2).ItemType = O;
    game.Field(2).ItemState = 0;
    game.Field(2).ItemX = -4;
    game.Field(2).GetItemData();
    game.Field(2).NextItemType = O;
    game.Field(2).GetNextItemData();
    QString text;
    bool closed = false;
    WhenActiveModal([&](QWidget& box) {
        text = qobject_cast<QMessageBox*>(&box) ? static_cast<QMessageBox&>(box).text() : "";
        Click(*one, SDL_CONTROLLER_BUTTON_A);
        closed = !box.isVisible();
        if (!closed)
            box.close();
    });
    game.Tick(2);
    EXPECT_EQ(text, QStringLiteral("对不起！NO.2, 你己经死了"));
    EXPECT_TRUE(closed);
}

// A pad unplugged in play lets go of its fast drop and pauses the game; the other pad and
// the keyboard play on.
TEST_F(AppPads, UnpluggingAPadPausesTheGame) {
    Block1& block1 = windows->SinglePlayerWindow();
    Activate(block1);
    auto first = Plug("first");
    auto second = Plug("second");
    SingleGame& game = block1.Game();
    Click(*second, SDL_CONTROLLER_BUTTON_START);
    Hold(*first, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_TRUE(block1.Timer1.Enabled());
    ASSERT_EQ(block1.Timer1.Interval(), 10);
    first->Unplug();
    Pump();
    EXPECT_FALSE(block1.Timer1.Enabled());
    EXPECT_EQ(block1.Timer1.Interval(), 300);
    const int x = game.Field().ItemX;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(game.Field().ItemX, x + 1);
    EXPECT_TRUE(block1.Timer1.Enabled());
    Click(*second, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(game.Field().ItemX, x);
}

} // namespace
