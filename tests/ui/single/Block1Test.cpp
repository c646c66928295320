/*
 * Drives a single-player game window through key events, menu actions and direct ticks, then
 * checks what it did through its timer, its playfield, single pixels of the game surface and the
 * windows that appear. Every test gets a fresh window from the fixture, built on a silent sound
 * and a scripted random source so that the items dealt are known. A test starts a game first, then
 * may overwrite the playfield to set up a position before it sends a key or a tick. Calls that
 * open a modal box do not return until it closes, so a timer queued beforehand has to inspect and
 * close it.
 */
#include "ui/single/Block1.h"
#include "core/Palette.h"
#include "engine/BlockDrawing.h"
#include "engine/ItemTable.h"
#include "files/RecordFile.h"
#include "scores/HighScores.h"
#include "settings/ModBlock.h"
#include "support/ScriptedRandom.h"
#include "support/Windows.h"
#include "support/WorkingDirectory.h"
#include "ui/ranking/LockWaitBox.h"
#include "windowing/SurfaceWidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

// Finds the ranking by its title; callers test the result for null to learn whether it is open.
QWidget* RankingWindow() {
    return ShownWindow(QStringLiteral("游戏排行榜"));
}

// A shown window in a scratch working directory, so that record.sav lands there.
class SingleWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.Entered());
        InitItemTable();
        // ModBlock::Speed is shared by the whole process and some tests change it, so the defaults
        // are set again before each window is made.
        ModBlock::SetDefaultSettings();
        window = std::make_unique<Block1>(sound, random);
        window->show();
        window->activateWindow();
        // Press sends to the application's focus widget, which exists only while one of its
        // windows is active. A failed assertion here also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The first item is an O in state 0 (columns 5 and 6), the next a T.
        for (float r : {RandomFor(6, 7), RandomFor(0, 4), RandomFor(1, 7), RandomFor(0, 4)})
            random.Push(r);
    }
    void TearDown() override {
        // The ranking is a window of its own, and one left open could be found by title in the
        // next test and taken for that test's result.
        if (QWidget* ranking = RankingWindow())
            ranking->close();
        // m_dir is declared last and would be destroyed first, so without this reset the window
        // would outlive the scratch directory.
        window.reset();
    }

    // Sends a press and its release together to whichever widget has the focus. Tests that need a
    // key held down use QTest::keyPress and keyRelease instead.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    }
    // Looks the action up by object name; a name that matches nothing gives null, which the
    // callers here do not expect.
    QAction* Action(const char* name) const {
        return window->findChild<QAction*>(QString::fromLatin1(name));
    }
    GameTimer& Timer1() { return window->Timer1; }
    Rgb GamePixel(int x, int y) const { return window->GameArea()->Pixel(x, y); }
    // Reads one pixel, three in from the left and top of the cell's box, to stand for the whole
    // cell. The column comes first here, whereas SetBoardData takes the row first.
    Rgb CellFill(int column, int row) const {
        const CellBox box = FieldCellBox(column, row);
        return GamePixel(box.X1 + 3, box.Y1 + 3);
    }

    // The window is built from sound and random, so both are declared before it and are destroyed
    // after it.
    SilentSound sound;
    ScriptedRandom random;
    std::unique_ptr<Block1> window;

private:
    ScratchWorkingDirectory m_dir;
};

TEST_F(SingleWindow, LoadsWithItsLayoutAndNothingRunning) {
    EXPECT_EQ(window->windowTitle(), "Pelmora");
    EXPECT_EQ(window->centralWidget()->size(), QSize(356, 453));
    EXPECT_EQ(window->centralWidget()->y(), window->menuBar()->height());
    // The menu bar's height depends on the style and font, so it is measured rather than written
    // as a number.
    EXPECT_EQ(window->size(), QSize(356, 453 + window->menuBar()->height()));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);

    EXPECT_EQ(window->GameArea()->geometry(), QRect(20, 20, 210, 410));
    EXPECT_EQ(window->NextArea()->geometry(), QRect(240, 60, 111, 111));
    EXPECT_EQ(QApplication::focusWidget(), window->GameArea());
    // The same pixel is black once a game has started, so white here shows that the frame is not
    // drawn on loading.
    EXPECT_EQ(GamePixel(3, 3), White);

    struct Place {
        const char* label;
        QRect geometry;
        const char* caption;
        bool shown;
    };
    // Before a game only LabShowSpeed and LabShowStartLine are visible, and their text is empty,
    // so none of the nine labels shows any writing yet.
    const Place places[] = {
        {.label = "LabNext", .geometry = {240, 30, 101, 21}, .caption = "下一个:", .shown = false},
        {.label = "Labscore", .geometry = {250, 180, 91, 21}, .caption = "得分:", .shown = false},
        {.label = "LabShowScore", .geometry = {260, 210, 81, 21}, .caption = "", .shown = false},
        {.label = "Labline", .geometry = {250, 240, 91, 21}, .caption = "行数:", .shown = false},
        {.label = "LabShowLine", .geometry = {260, 270, 81, 21}, .caption = "", .shown = false},
        {.label = "LabSpeed",
         .geometry = {250, 300, 91, 21},
         .caption = "当前速度",
         .shown = false},
        {.label = "LabShowSpeed", .geometry = {280, 330, 51, 21}, .caption = "", .shown = true},
        {.label = "LabStartLine",
         .geometry = {250, 360, 91, 21},
         .caption = "当前级别",
         .shown = false},
        {.label = "LabShowStartLine", .geometry = {280, 390, 51, 21}, .caption = "", .shown = true},
    };
    for (const Place& place : places) {
        QLabel* label = LabelOf(*window, place.label);
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_EQ(label->geometry(), place.geometry);
        EXPECT_EQ(label->text(), QString::fromUtf8(place.caption));
        EXPECT_EQ(label->isVisible(), place.shown);
        EXPECT_EQ(label->font().family(), QStringLiteral("宋体"));
        EXPECT_EQ(label->font().pointSize(), 12);
    }

    EXPECT_FALSE(Timer1().Enabled());
    EXPECT_EQ(Timer1().Interval(), 250);
}

TEST_F(SingleWindow, MenuHasEveryItemWithItsCaptionAndShortcut) {
    // In each inner list the first row is the menu itself and the others are its entries, given as
    // object name, caption and shortcut.
    ExpectMenus(*window, {
                             {{"Game", "游戏(&G)", ""},
                              {"start", "开始", "F5"},
                              {"blank1", nullptr, ""},
                              {"option", "选项", "F7"},
                              {"GamePause", "暂停", "F8"},
                              {"GamePhb", "排行榜", ""},
                              {"blank2", nullptr, ""},
                              {"exit", "退出", "F12"}},
                             {{"help", "帮助(&H)", ""},
                              {"helpzt", "帮助主题", "F1"},
                              {"blank3", nullptr, ""},
                              {"about", "关于...", ""}},
                         });
}

TEST_F(SingleWindow, F5StartsAGame) {
    Press(Qt::Key_F5);
    EXPECT_TRUE(Timer1().Enabled());
    EXPECT_EQ(Timer1().Interval(), 300);
    // The frame outline, its white inside, and the O in columns 5 and 6 of rows 1 and 2.
    EXPECT_EQ(GamePixel(3, 3), Black);
    EXPECT_EQ(GamePixel(205, 3), Black);
    EXPECT_EQ(GamePixel(3, 405), Black);
    EXPECT_EQ(GamePixel(205, 405), Black);
    EXPECT_EQ(GamePixel(4, 4), White);
    // Cells (5, 1) and (6, 2) are opposite corners of the O's two-by-two square, and (4, 1) is the
    // empty cell just left of it.
    EXPECT_EQ(CellFill(5, 1), PaletteColor(9));
    EXPECT_EQ(CellFill(6, 2), PaletteColor(9));
    EXPECT_EQ(CellFill(4, 1), White);
    for (const char* label : {"LabNext", "Labscore", "Labline", "LabSpeed", "LabStartLine"})
        EXPECT_TRUE(LabelOf(*window, label)->isVisible());
    for (const char* label : {"LabShowScore", "LabShowLine", "LabShowSpeed", "LabShowStartLine"}) {
        EXPECT_TRUE(LabelOf(*window, label)->isVisible());
        EXPECT_EQ(LabelOf(*window, label)->text(), "0");
    }
}

TEST_F(SingleWindow, ArrowsMoveWhateverShiftOrCtrlAndUpDoesNothing) {
    Press(Qt::Key_F5);
    Press(Qt::Key_Left);
    // ItemX is an offset from the starting place, not a column: at 0 the O covers columns 5 and 6,
    // at -1 columns 4 and 5, so column 6 turns white again.
    EXPECT_EQ(window->Game().Field().ItemX, -1);
    EXPECT_EQ(CellFill(4, 1), PaletteColor(9));
    EXPECT_EQ(CellFill(6, 1), White);
    Press(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(window->Game().Field().ItemX, -2);
    Press(Qt::Key_Right, Qt::ControlModifier);
    Press(Qt::Key_Right);
    EXPECT_EQ(window->Game().Field().ItemX, 0);

    window->Game().Field().ItemType = 1; // a T turns visibly
    window->Game().Field().GetItemData();
    Press(Qt::Key_Up);
    EXPECT_EQ(window->Game().Field().ItemState, 0);
    Press(Qt::Key_Space);
    EXPECT_EQ(window->Game().Field().ItemState, 1);

    // A key sent to the window itself acts once, whether a surface holds the focus or not.
    QTest::keyClick(window.get(), Qt::Key_Left);
    // One move takes ItemX from 0 to -1; a key acted on by both the window and the focused surface
    // would give -2.
    EXPECT_EQ(window->Game().Field().ItemX, -1);
    window->GameArea()->clearFocus();
    QTest::keyClick(window.get(), Qt::Key_Left);
    EXPECT_EQ(window->Game().Field().ItemX, -2);
}

TEST_F(SingleWindow, DownDropsFastUntilReleasedOnTheField) {
    // Set before F5 so that the game starts with it. The interval is then 210 instead of the
    // default game's 300, which shows that releasing Down restores the interval of the chosen
    // speed.
    ModBlock::Speed = 3;
    Press(Qt::Key_F5);
    QWidget* gameArea = window->GameArea();
    QTest::keyPress(gameArea, Qt::Key_Down);
    EXPECT_EQ(Timer1().Interval(), 10);
    EXPECT_TRUE(Timer1().Enabled());
    // An auto-repeat release is not a release.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(gameArea, &repeatRelease);
    EXPECT_EQ(Timer1().Interval(), 10);
    QTest::keyRelease(gameArea, Qt::Key_Down);
    EXPECT_EQ(Timer1().Interval(), 210);
    EXPECT_TRUE(Timer1().Enabled());

    QTest::keyPress(gameArea, Qt::Key_Down);
    // Released while the preview holds the focus (Tab moves it there), the fast drop stays.
    QTest::keyClick(gameArea, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), window->NextArea());
    QTest::keyRelease(window->NextArea(), Qt::Key_Down);
    // The release went to the preview, so the interval stays at 10 instead of returning to 210.
    EXPECT_EQ(Timer1().Interval(), 10);
}

TEST_F(SingleWindow, F8StopsAndRightResumes) {
    Press(Qt::Key_F5);
    Press(Qt::Key_F8);
    EXPECT_FALSE(Timer1().Enabled());
    // The key that resumes the game is not used up by doing so: it also moves the item, from 0 to
    // 1.
    Press(Qt::Key_Right);
    EXPECT_EQ(window->Game().Field().ItemX, 1);
    EXPECT_TRUE(Timer1().Enabled());
}

TEST_F(SingleWindow, WindowCommandsStopTheGameAndShowTheirWindows) {
    struct Command {
        const char* action;
        const char* title;
    };
    const Command commands[] = {{.action = "GamePhb", .title = "游戏排行榜"},
                                {.action = "helpzt", .title = "帮助"},
                                {.action = "about", .title = "作者简介"},
                                {.action = "option", .title = "游戏设定"}};
    Press(Qt::Key_F5);
    for (const Command& command : commands) {
        SCOPED_TRACE(command.action);
        // The previous command left the timer stopped, so without this the check below would pass
        // even if the command did nothing.
        Timer1().SetEnabled(true);
        Action(command.action)->trigger();
        EXPECT_FALSE(Timer1().Enabled());
        QWidget* shown = ShownWindow(QString::fromUtf8(command.title));
        ASSERT_NE(shown, nullptr);
        shown->close();
    }
}

TEST_F(SingleWindow, GameOverOpensTheRanking) {
    Press(Qt::Key_F5);
    // A stack up to row 3 leaves the next item no room: no points, so no name is asked.
    Playfield& field = window->Game().Field();
    // Column 3 stays empty in every row, so no row is full and none can be cleared for points.
    for (int row = 3; row <= 20; ++row)
        for (int column = 1; column <= 10; ++column)
            field.SetBoardData(row, column, column == 3 ? 0 : 1);
    random.Push(0.0f);
    // Ticking directly plays the landing at once, without waiting for the timer.
    window->Game().Tick();
    EXPECT_FALSE(Timer1().Enabled());
    EXPECT_NE(RankingWindow(), nullptr);
}

TEST_F(SingleWindow, GameOverWithPointsAsksForTheNameAndEntersIt) {
    Press(Qt::Key_F5);
    Playfield& field = window->Game().Field();
    for (int row = 3; row <= 20; ++row)
        for (int column = 1; column <= 10; ++column)
            field.SetBoardData(row, column, column == 3 ? 0 : 1);
    field.Score = 100;
    field.LineCount = 1;
    random.Push(0.0f);
    QString promptTitle;
    // Queued before the tick because Tick blocks while the prompt is open; the prompt's own event
    // loop then runs this. If no prompt appears, promptTitle stays empty and the check below
    // fails.
    QTimer::singleShot(0, [&promptTitle] {
        if (QWidget* prompt = QApplication::activeModalWidget()) {
            promptTitle = prompt->windowTitle();
            prompt->close();
        }
    });
    window->Game().Tick();
    EXPECT_EQ(promptTitle, QStringLiteral("恭喜恭喜"));
    // The prompt was closed without typing a name, yet the record file is written. A missing file
    // would give size 0.
    EXPECT_EQ(QFileInfo(QStringLiteral("record.sav")).size(), 250);
    EXPECT_NE(RankingWindow(), nullptr);
    EXPECT_FALSE(Timer1().Enabled());
}

// Where a game stands: its item, its points and whether it runs.
struct GameSeen {
    // The defaulted comparison covers all four fields, so two equal snapshots mean the item, the
    // score and the timer state are all the same.
    int itemX, itemY, score;
    bool running;
    bool operator==(const GameSeen&) const = default;
};
// GoogleTest finds this by argument-dependent lookup and uses it to print a failed comparison in
// words instead of raw bytes.
void PrintTo(const GameSeen& seen, std::ostream* os) {
    *os << "item at " << seen.itemX << "," << seen.itemY << ", " << seen.score << " points"
        << (seen.running ? ", running" : ", stopped");
}

// A box over a running game stops the game before it shows: the game would otherwise fall on
// beneath it, unplayed, into a game over whose name prompt opens under the box. The game
// runs at its fastest over a high stack with points to enter, so that running, it would end
// within a fraction of the second that each box stays open.
TEST_F(SingleWindow, NoGameRunsUnderABox) {
    struct Case {
        const char* what;
        bool lockHeld; // the clear waits for another program's lock; else its question
    };
    for (const Case c : {Case{.what = "the clear's question", .lockHeld = false},
                         Case{.what = "the wait for the lock", .lockHeld = true}}) {
        SCOPED_TRACE(c.what);
        ModBlock::Speed = 9;
        Action("start")->trigger();
        Playfield& field = window->Game().Field();
        // The stack starts at row 8, not 3, so an item in rows 1 and 2 can still fall five rows. A
        // game left running would therefore change visibly before it ended.
        for (int row = 8; row <= 20; ++row)
            for (int column = 1; column <= 10; ++column)
                field.SetBoardData(row, column, column == 3 ? 0 : 1);
        field.Score = 100;
        field.LineCount = 1;

        // What the game shows while the box is open, when it shows and a second later.
        const auto now = [&] {
            return GameSeen{field.ItemX, field.ItemY, field.Score, Timer1().Enabled()};
        };
        // Empty until the poll fills them, which lets the assertions at the end tell a box that
        // never showed from one that closed too soon.
        std::optional<GameSeen> atShow, aSecondLater;
        bool prompted = false;
        QElapsedTimer open;
        RecordFile other;
        QTimer poll;
        // Runs inside the event loop of the open box, while the call that opened it is still
        // waiting. It is also what ends that wait, by answering the question or releasing the
        // lock.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // A name prompt means the game ran on to its end. It is noted and rejected so that the
            // test can finish and report it.
            if (auto* prompt = qobject_cast<QInputDialog*>(modal)) {
                prompted = true;
                prompt->reject();
                return;
            }
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box || !box->isVisible())
                return;
            if (!atShow) {
                atShow = now();
                open.start();
            } else if (!aSecondLater && open.elapsed() >= 1000) {
                aSecondLater = now();
                // The question is answered 否; the other program lets go of the lock.
                if (c.lockHeld)
                    other.Close();
                else
                    box->button(QMessageBox::No)->click();
            }
        });
        // Has to start before the blocking calls below, since nothing else would close the box.
        poll.start(10);

        if (c.lockHeld) {
            ASSERT_TRUE(other.Open(RecordFileName));
            ASSERT_EQ(other.TryLock(), RecordFile::LockState::Locked);
            // The game must still be running here, so that the stop seen later can only come from
            // the wait box.
            ASSERT_TRUE(Timer1().Enabled());
            EXPECT_EQ(ClearPhbTable(LockWaitBox(window.get(), LockWaitFor::Clear)),
                      FileError::None);
        } else {
            // The ranking command stops the game, and ← takes it up again.
            Action("GamePhb")->trigger();
            QWidget* ranking = RankingWindow();
            ASSERT_NE(ranking, nullptr);
            // Sent straight to the game surface because the ranking window may now have the focus,
            // and Press would send the key there.
            QTest::keyClick(window->GameArea(), Qt::Key_Left);
            ASSERT_TRUE(Timer1().Enabled());
            // Returns only after the poll has answered the question.
            ranking->findChild<QPushButton*>(QStringLiteral("CmdClear"))->click();
        }
        ASSERT_TRUE(atShow) << "no box showed";
        ASSERT_TRUE(aSecondLater) << "the box closed early";
        EXPECT_FALSE(atShow->running);
        // Equal snapshots a second apart show that the item neither moved nor landed and that no
        // points were added under the box.
        EXPECT_EQ(*aSecondLater, *atShow);
        EXPECT_FALSE(prompted) << "a name prompt opened under the box";
        EXPECT_FALSE(Timer1().Enabled());
        if (QWidget* ranking = RankingWindow())
            ranking->close();
    }
}

} // namespace
