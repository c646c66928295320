/*
 * Drives the two-player window as a user would, with keys and menu commands, and checks its
 * layout, pixels, timers and game state. The fixture builds a fresh window for each test on
 * scripted random numbers, so both players start with known items, and it collects game over
 * messages in a list instead of opening a box. Tests start a match with F5, then either press keys
 * or set up a field by hand and call Tick themselves. Whether a player is running is read from
 * that player's own timer.
 */
#include "engine/BlockDrawing.h"
#include "engine/ItemTable.h"
#include "settings/ModBlock.h"
#include "support/ScriptedRandom.h"
#include "support/Windows.h"
#include "ui/duo/Block2.h"
#include "windowing/SurfaceWidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr int T = 1, O = 6;
constexpr Rgb Blue = MakeRgb(0, 0, 255);

class DuoWindow : public ::testing::Test {
protected:
    // The window is built and shown before the random numbers are pushed. A draw made while it
    // loads would get 0 and use up none of them, so the first scripted number is still there for
    // the start of the match.
    void SetUp() override {
        InitItemTable();
        ModBlock::SetDefaultSettings();
        window = std::make_unique<Block2>(random);
        // Loaded hidden, it already has its size and its place in the middle of the screen.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The window has not been shown yet, so the menu bar's height comes from its size hint;
        // once it is shown, the tests use the real height.
        const int menuHeight = window->menuBar()->sizeHint().height();
        EXPECT_EQ(window->size(), QSize(704, 453 + menuHeight));
        EXPECT_EQ(window->pos(), QPoint(screen.x() + (screen.width() - 704) / 2,
                                        screen.y() + (screen.height() - 453 - menuHeight) / 2));
        // Without this a game over would open a modal box and hold the test until someone closed
        // it. Here the text is only noted, and TearDown fails the test if there is one.
        window->SetMessageBox([this](const QString& text) { messages.push_back(text); });
        window->show();
        window->activateWindow();
        // Press sends its keys to the application's focus widget, which is null while no window is
        // active. When this fails, the test body is skipped but TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Both players start with a T in state 0, and the next items are Os.
        for (float r : {RandomFor(T, 7), RandomFor(T, 7), RandomFor(0, 4), RandomFor(0, 4),
                        RandomFor(O, 7), RandomFor(O, 7), RandomFor(0, 4), RandomFor(0, 4)})
            random.Push(r);
    }
    void TearDown() override {
        // No test here ends a match by accident.
        EXPECT_TRUE(messages.empty());
        // These two windows are top-level ones beside the game window. One left open would be
        // found by its title in a later test, which could then pass without having opened its own.
        for (const char* title : {"游戏设定", "作者简介"})
            if (QWidget* shown = ShownWindow(QString::fromUtf8(title)))
                shown->close();
        window.reset();
    }

    // Looks up the focus widget anew for each key and sends both press and release. A test that
    // needs a key held down uses QTest::keyPress instead.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    }
    QAction* Action(const char* name) const {
        return window->findChild<QAction*>(QString::fromLatin1(name));
    }
    DuoGame& Game() { return window->Game(); }
    Playfield& Field(int player) { return Game().Field(player); }
    GameTimer& Timer(int player) { return window->Timer(player); }
    // Takes the column first, unlike BoardData and SetBoardData, which take the row first. The
    // pixel lies three in from the cell's top left corner, to read its fill and not its edge.
    Rgb CellFill(int player, int column, int row) const {
        const CellBox box = FieldCellBox(column, row);
        return window->GameArea(player)->Pixel(box.X1 + 3, box.Y1 + 3);
    }

    // The window draws from random and its message callback writes to messages. Members are
    // destroyed in reverse order, so both must stay declared before the window to outlive it.
    ScriptedRandom random;
    std::vector<QString> messages;
    std::unique_ptr<Block2> window;
};

TEST_F(DuoWindow, LoadsWithItsLayoutAndNothingRunning) {
    EXPECT_EQ(window->windowTitle(), "Pelmora");
    EXPECT_EQ(window->centralWidget()->size(), QSize(704, 453));
    EXPECT_EQ(window->centralWidget()->y(), window->menuBar()->height());
    EXPECT_EQ(window->size(), QSize(704, 453 + window->menuBar()->height()));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Shown, it is centred by its frame, which the platform has told by now.
    const QRect frame = window->frameGeometry();
    // Makes sure the frame's margins are known. If frame and client area were the same rectangle,
    // the next check could not tell centring by the frame from the hidden window's centring by its
    // client size.
    EXPECT_NE(frame, window->geometry());
    EXPECT_EQ(frame.topLeft(), QPoint(screen.x() + (screen.width() - frame.width()) / 2,
                                      screen.y() + (screen.height() - frame.height()) / 2));

    EXPECT_EQ(window->GameArea(1)->geometry(), QRect(20, 20, 210, 410));
    EXPECT_EQ(window->NextArea(1)->geometry(), QRect(230, 50, 101, 111));
    EXPECT_EQ(window->GameArea(2)->geometry(), QRect(370, 20, 210, 410));
    EXPECT_EQ(window->NextArea(2)->geometry(), QRect(580, 50, 101, 111));
    EXPECT_EQ(window->GameArea(1)->objectName(), "GameArea1");
    EXPECT_EQ(window->NextArea(2)->objectName(), "NextArea2");
    EXPECT_EQ(QApplication::focusWidget(), window->GameArea(1));
    // No field is drawn before a match: the same pixel is black, as part of the field's outline,
    // once F5 is pressed.
    EXPECT_EQ(window->GameArea(2)->Pixel(3, 3), White);

    struct Place {
        const char* label;
        const char* name;
        QRect geometry;
        const char* caption;
    };
    // The four LabShow labels are empty here and read 0 only after a start. The spelling differs
    // between the players, Labline1 beside LabLine2, and the lookup by name depends on it.
    const Place places[] = {
        {.label = "LabNext1",
         .name = "LabNext1",
         .geometry = {240, 30, 91, 21},
         .caption = "下一个:"},
        {.label = "LabScore1",
         .name = "LabScore1",
         .geometry = {250, 180, 61, 21},
         .caption = "得分:"},
        {.label = "LabShowScore1",
         .name = "LabShowScore1",
         .geometry = {260, 210, 71, 21},
         .caption = ""},
        {.label = "Labline1",
         .name = "Labline1",
         .geometry = {250, 240, 71, 21},
         .caption = "行数:"},
        {.label = "LabShowLine1",
         .name = "LabShowLine1",
         .geometry = {260, 270, 51, 21},
         .caption = ""},
        {.label = "LabNext2",
         .name = "LabNext2",
         .geometry = {590, 30, 91, 21},
         .caption = "下一个:"},
        {.label = "LabScore2",
         .name = "LabScore2",
         .geometry = {600, 180, 81, 21},
         .caption = "得分:"},
        {.label = "LabShowScore2",
         .name = "LabShowScore2",
         .geometry = {610, 210, 71, 21},
         .caption = ""},
        {.label = "LabLine2",
         .name = "LabLine2",
         .geometry = {600, 240, 71, 21},
         .caption = "行数:"},
        {.label = "LabShowLine2",
         .name = "LabShowLine2",
         .geometry = {610, 270, 51, 21},
         .caption = ""},
    };
    for (const Place& place : places) {
        QLabel* label = LabelOf(*window, place.label);
        SCOPED_TRACE(place.name);
        EXPECT_EQ(label->objectName(), place.name);
        EXPECT_EQ(label->geometry(), place.geometry);
        EXPECT_EQ(label->text(), QString::fromUtf8(place.caption));
        EXPECT_FALSE(label->isVisible());
        EXPECT_EQ(label->font().family(), QStringLiteral("宋体"));
        EXPECT_EQ(label->font().pointSize(), 12);
    }

    // The two frames, one pixel wide, from corner to corner inclusive.
    struct Line {
        const char* name;
        QPoint from, to;
    };
    const Line lines[] = {
        {.name = "Line1", .from = {10, 10}, .to = {340, 10}},
        {.name = "Line2", .from = {340, 10}, .to = {340, 440}},
        {.name = "Line3", .from = {10, 440}, .to = {340, 440}},
        {.name = "Line5", .from = {10, 10}, .to = {10, 440}},
        {.name = "Line8", .from = {360, 10}, .to = {690, 10}},
        {.name = "Line7", .from = {690, 10}, .to = {690, 440}},
        {.name = "Line6", .from = {360, 440}, .to = {690, 440}},
        {.name = "Line4", .from = {360, 10}, .to = {360, 440}},
    };
    // Only the central widget is grabbed, so the picture's coordinates begin below the menu bar
    // and match those of the lines.
    const QImage client = window->centralWidget()->grab().toImage();
    for (const Line& line : lines) {
        SCOPED_TRACE(line.name);
        auto* frame = window->findChild<QFrame*>(QString::fromLatin1(line.name));
        ASSERT_NE(frame, nullptr);
        // A QRect made from two points includes both: Line1 from 10,10 to 340,10 is 331 wide and 1
        // high.
        EXPECT_EQ(frame->geometry(), QRect(line.from, line.to));
        for (const QPoint& end : {line.from, line.to})
            EXPECT_EQ(client.pixelColor(end), QColor(Qt::black));
    }
    // The first point lies just inside the left frame, the second in the gap between the frames,
    // which end at 340 and begin again at 360.
    EXPECT_EQ(client.pixelColor(11, 11), QColor(Qt::white));
    EXPECT_EQ(client.pixelColor(350, 200), QColor(Qt::white));

    for (int p : {1, 2}) {
        EXPECT_FALSE(Timer(p).Enabled());
        // The interval before any match; starting one sets it to 300.
        EXPECT_EQ(Timer(p).Interval(), 250);
    }
}

TEST_F(DuoWindow, MenuHasEveryItemWithItsCaptionAndShortcut) {
    // The first entry of each list is the menu itself and separators count as items, so Game must
    // hold six actions and help three, in this order.
    ExpectMenus(*window, {
                             {{"Game", "游戏(&G)", ""},
                              {"start", "开始", "F5"},
                              {"blank1", nullptr, ""},
                              {"option", "选项", "F7"},
                              {"GamePause", "暂停", "F8"},
                              {"blank2", nullptr, ""},
                              {"exit", "退出", "F12"}},
                             {{"help", "帮助(&H)", ""},
                              {"helpzt", "帮助主题", "F1"},
                              {"blank3", nullptr, ""},
                              {"about", "关于...", ""}},
                         });
}

TEST_F(DuoWindow, F5StartsBothPlayers) {
    Press(Qt::Key_F5);
    for (int p : {1, 2}) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(Timer(p).Enabled());
        EXPECT_EQ(Timer(p).Interval(), 300);
        SurfaceWidget* area = window->GameArea(p);
        // The outline is one pixel wide and runs from 3,3 to 205,405, so 4,4 is already the white
        // inside.
        EXPECT_EQ(area->Pixel(3, 3), Black);
        EXPECT_EQ(area->Pixel(205, 405), Black);
        EXPECT_EQ(area->Pixel(4, 4), White);
        // The T points up: its wide row stands in columns 4..6 of row 2, pure blue.
        EXPECT_EQ(CellFill(p, 4, 2), Blue);
        EXPECT_EQ(CellFill(p, 5, 1), Blue);
        EXPECT_EQ(CellFill(p, 4, 1), White);
        EXPECT_EQ(CellFill(p, 7, 2), White);
        const CellBox preview = PreviewCellBox(5, 1);
        EXPECT_EQ(window->NextArea(p)->Pixel(preview.X1 + 3, preview.Y1 + 3), Blue);
    }
    for (const char* label : {"LabNext1", "LabScore1", "LabShowScore1", "Labline1", "LabShowLine1",
                              "LabNext2", "LabScore2", "LabShowScore2", "LabLine2", "LabShowLine2"})
        EXPECT_TRUE(LabelOf(*window, label)->isVisible()) << label;
    for (const char* label : {"LabShowScore1", "LabShowLine1", "LabShowScore2", "LabShowLine2"})
        EXPECT_EQ(LabelOf(*window, label)->text(), "0");

    // A look at the window as a player sees it, when asked for.
    const QString shot = qEnvironmentVariable("PELMORA_DUO_SHOT");
    // The extra moves give each player a different position in the picture. They run only when the
    // variable names a file to save to, so the checks above must not rely on them.
    if (!shot.isEmpty()) {
        for (int i = 0; i < 5; ++i)
            Game().Tick(1);
        Press(Qt::Key_N);
        for (int i = 0; i < 3; ++i)
            Game().Tick(2);
        Press(Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(window->grab().save(shot));
    }
}

TEST_F(DuoWindow, QAndEnterTurnOnlyTheirOwnPlayer) {
    Press(Qt::Key_F5);
    // With both timers off, it shows which player a key reaches: a turn also restarts that
    // player's timer, while the other one stays off.
    Press(Qt::Key_F8);
    Press(Qt::Key_Q);
    EXPECT_EQ(Field(1).ItemState, 1);
    EXPECT_EQ(Field(2).ItemState, 0);
    EXPECT_TRUE(Timer(1).Enabled());
    EXPECT_FALSE(Timer(2).Enabled());

    Press(Qt::Key_F8);
    // Shift is held to show that a modifier does not keep Enter from turning player 2.
    Press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(Field(1).ItemState, 1);
    EXPECT_EQ(Field(2).ItemState, 1);
    EXPECT_FALSE(Timer(1).Enabled());
    EXPECT_TRUE(Timer(2).Enabled());
    // Both Ts now point right: the stem reaches row 3, the left arm is gone.
    for (int p : {1, 2}) {
        EXPECT_EQ(CellFill(p, 5, 3), Blue);
        EXPECT_EQ(CellFill(p, 4, 2), White);
    }
}

TEST_F(DuoWindow, HoldingBDropsFastAcrossALockUntilReleased) {
    Press(Qt::Key_F5);
    QWidget* focus = QApplication::focusWidget();
    QTest::keyPress(focus, Qt::Key_B);
    // A held key repeats its press; the window system sends a release before each repeat.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, QString(), true);
    // Sent by hand to carry the auto-repeat flag, which the QTest key calls do not set. If the
    // window took it for a real release, the interval would go back to 300 while the key is still
    // down.
    QApplication::sendEvent(focus, &repeatRelease);
    QTest::keyPress(focus, Qt::Key_B, Qt::NoModifier);
    EXPECT_EQ(Timer(1).Interval(), 10);
    EXPECT_EQ(Timer(2).Interval(), 300);

    // The lower row of the T is row 2 at ItemY 0, so 18 puts it on row 20, the last one. The next
    // tick locks it there, filling columns 4 to 6, and a new item starts at ItemY 0.
    Field(1).ItemY = 18; // the T stands on the floor
    Field(1).GetItemData();
    ASSERT_EQ(Field(1).TestBottom(), 1);
    Game().Tick(1);
    EXPECT_EQ(Field(1).ItemY, 0);
    EXPECT_EQ(Field(1).BoardData(20, 5), 1);
    // The new item falls at the fast interval too, because the key has not been released.
    EXPECT_EQ(Timer(1).Interval(), 10);
    EXPECT_TRUE(Timer(1).Enabled());

    QTest::keyRelease(focus, Qt::Key_B);
    EXPECT_EQ(Timer(1).Interval(), 300);
    EXPECT_TRUE(Timer(1).Enabled());
}

TEST_F(DuoWindow, F8StopsBothAndVResumesPlayer1Only) {
    Press(Qt::Key_F5);
    Press(Qt::Key_F8);
    EXPECT_FALSE(Timer(1).Enabled());
    EXPECT_FALSE(Timer(2).Enabled());
    Press(Qt::Key_V);
    // The item starts at ItemX 0, so one step left gives -1. The move also restarts player 1's
    // timer.
    EXPECT_EQ(Field(1).ItemX, -1);
    EXPECT_TRUE(Timer(1).Enabled());
    EXPECT_FALSE(Timer(2).Enabled());
    // Down only changes player 2's interval; a release while stopped restores it.
    Press(Qt::Key_Down);
    EXPECT_EQ(Timer(2).Interval(), 300);
    EXPECT_FALSE(Timer(2).Enabled());
    Press(Qt::Key_Left);
    EXPECT_EQ(Field(2).ItemX, -1);
    EXPECT_TRUE(Timer(2).Enabled());

    // A key sent to the window itself acts once, whether a surface holds the focus or not.
    QTest::keyClick(window.get(), Qt::Key_N);
    // From -1 a single step right gives 0; if both the surface and the window handled the key, it
    // would be 1.
    EXPECT_EQ(Field(1).ItemX, 0);
    window->GameArea(1)->clearFocus();
    QTest::keyClick(window.get(), Qt::Key_N);
    EXPECT_EQ(Field(1).ItemX, 1);
    // Press and release are sent apart here, because a full click would already have put the
    // interval back to 300 before it could be read.
    QTest::keyPress(window.get(), Qt::Key_Down);
    EXPECT_EQ(Timer(2).Interval(), 10);
    QTest::keyRelease(window.get(), Qt::Key_Down);
    EXPECT_EQ(Timer(2).Interval(), 300);
}

TEST_F(DuoWindow, F1DoesNothing) {
    // Counts every visible top-level window, so a help window would be noticed whatever its title.
    auto shownWindows = [] {
        const QWidgetList all = QApplication::topLevelWidgets();
        return std::count_if(all.begin(), all.end(), [](QWidget* w) { return w->isVisible(); });
    };
    Press(Qt::Key_F5);
    const auto shownBefore = shownWindows();
    Press(Qt::Key_F1);
    EXPECT_TRUE(Timer(1).Enabled());
    EXPECT_TRUE(Timer(2).Enabled());
    EXPECT_EQ(shownWindows(), shownBefore);
}

// The options and About commands stop both players and show their windows; confirming the
// options hands the chosen player count to whoever owns both game windows.
TEST_F(DuoWindow, OptionAndAboutStopBothAndShowTheirWindows) {
    std::vector<int> switches;
    window->SetSwitchWindows([&switches](int playerCount) { switches.push_back(playerCount); });
    Press(Qt::Key_F5);
    Press(Qt::Key_F7);
    EXPECT_FALSE(Timer(1).Enabled());
    EXPECT_FALSE(Timer(2).Enabled());
    // F7 returns with the window still open, as it is modeless, so the test can look it up and
    // click its buttons directly.
    QWidget* dialog = ShownWindow(QStringLiteral("游戏设定"));
    ASSERT_NE(dialog, nullptr);
    auto* one = dialog->findChild<QAbstractButton*>("OpPlayer1");
    auto* ok = dialog->findChild<QAbstractButton*>("Cmd_Ok");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(ok, nullptr);
    one->click();
    ok->click();
    // The list must hold a single 1: a missing call, a second one or another player count fails.
    EXPECT_EQ(switches, std::vector<int>({1}));

    // F7 left both timers off. They are turned on again so that the checks below show that About
    // stops them itself.
    Timer(1).SetEnabled(true);
    Timer(2).SetEnabled(true);
    Action("about")->trigger();
    EXPECT_FALSE(Timer(1).Enabled());
    EXPECT_FALSE(Timer(2).Enabled());
    EXPECT_NE(ShownWindow(QStringLiteral("作者简介")), nullptr);
}

// The game over comes as a modal message box over the window, with both players stopped.
TEST_F(DuoWindow, GameOverShowsTheMessageBox) {
    // A window of its own, with the real message box.
    Block2 real(random);
    real.show();
    real.Game().Start(ModBlock::Current());
    // A stack up to row 3 with a hole in column 3: an O locks on it in the top left corner,
    // and the next O has no room to fall.
    Playfield& field = real.Game().Field(2);
    // The hole in column 3 keeps every row from being full, so no line is cleared when the O locks
    // and the stack stays at row 3.
    for (int row = 3; row <= 20; ++row)
        for (int column = 1; column <= 10; ++column)
            field.SetBoardData(row, column, column == 3 ? 0 : 1);
    // Replaces the T that the scripted numbers gave at the start. The cells follow from type and
    // state, so GetItemData has to come after these are set, and likewise GetNextItemData after
    // the next type.
    field.ItemType = O;
    field.ItemState = 0;
    field.ItemX = -4;
    field.GetItemData();
    field.NextItemType = O;
    field.GetNextItemData();
    QString text;
    bool modal = false, stopped = false;
    // Queued before the tick, because Tick does not return while the box is open. The box's own
    // event loop runs this, and closing the box lets Tick go on. If no box appears, the text stays
    // empty and the test fails.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            modal = box->isModal();
            // Read while the box is up, to show that the players were stopped before the message
            // and not only after it was closed.
            stopped = !real.Timer1.Enabled() && !real.Timer2.Enabled();
            box->close();
        }
    });
    real.Game().Tick(2);
    EXPECT_EQ(text, QStringLiteral("对不起！NO.2, 你己经死了"));
    EXPECT_TRUE(modal);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(real.Timer1.Enabled());
    EXPECT_FALSE(real.Timer2.Enabled());
}

// Closing the window or the exit command leaves the event loop at once, although another
// window is still shown.
TEST_F(DuoWindow, CloseAndExitEndTheProgram) {
    // Qt normally ends the event loop when the last window closes. This one stays visible, so the
    // loop can end only if the game window asks for it.
    QWidget other;
    other.show();
    Press(Qt::Key_F5);
    for (bool useExit : {false, true}) {
        SCOPED_TRACE(useExit ? "exit" : "close");
        // Runs once exec has started, since a request to quit made before that would not end the
        // loop.
        QTimer::singleShot(0, window.get(), [this, useExit] {
            if (useExit)
                Action("exit")->trigger();
            else
                window->close();
        });
        // Should the program not end, this fails instead of hanging.
        QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
        // A normal quit gives 0, the time limit gives 1.
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_FALSE(Timer(1).Enabled());
        EXPECT_FALSE(Timer(2).Enabled());
        // Closing hid the window and stopped the timers. Both are restored so that the pass for
        // the exit command begins as the first one did.
        window->show();
        Timer(1).SetEnabled(true);
        Timer(2).SetEnabled(true);
    }
}

} // namespace
