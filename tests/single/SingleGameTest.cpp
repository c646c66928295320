#include "single/SingleRig.h"

#include "core/Palette.h"
#include "engine/BlockDrawing.h"
#include "engine/KeyCodes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Sounds = std::vector<std::string>;

constexpr int I = 0, T = 1, O = 6; // shapes the cases use

// One lock: the field before the tick and what must hold after it. The table names the members in
// this order, as designated initializers require. Board pictures are aligned with the floor, so
// their last string is row 20.
struct LockCase {
    const char* name;
    Picture board;
    int type, state, x, y; // the item, standing where the next tick locks it
    int speed, score;
    float lockNumber; // the number drawn for the lock cue when the item leaves no gap
    Sounds sounds;
    int lines, scoreAfter, speedAfter, interval;
};

// An O at x 0 and y 18 covers columns 5 and 6 of rows 19 and 20, exactly the opening here.
const Picture TwoRowsBesideO = {"####..####", "####..####"};
const Picture FourRowsBesideI = {"#########.", "#########.", "#########.", "#########."};
const Picture ThreeRowsBesideI = {"..........", "#########.", "#########.", "#########."};

// Clearing n rows at once scores 100 * n * n: 400, 900 and 1600 for two, three and four. Passing
// 10000 points raises the speed by one, which 9800 + 400 does and 10200 + 400 does not. The
// interval is 300 - 30 * speed up to speed 9; at speed 10 that would be 0, so it stays at 30. The
// cue number 0.8f times 10 rounds to exactly 8 in float, which is not above 8, while a double
// product would be slightly larger and sound the cue.
const LockCase LockCases[] = {
    {.name = "no row still rewrites the counters",
     .board = {},
     .type = O,
     .state = 0,
     .x = 0,
     .y = 18,
     .speed = 0,
     .score = 0,
     .lockNumber = 0.0f,
     .sounds = {},
     .lines = 0,
     .scoreAfter = 0,
     .speedAfter = 0,
     .interval = 300},
    {.name = "9800 + 400 raises the speed once",
     .board = TwoRowsBesideO,
     .type = O,
     .state = 0,
     .x = 0,
     .y = 18,
     .speed = 0,
     .score = 9800,
     .lockNumber = 0.0f,
     .sounds = {"blockchm.wav Sync", "blockchm.wav Sync", "blockggl.wav Async"},
     .lines = 2,
     .scoreAfter = 10200,
     .speedAfter = 1,
     .interval = 270},
    {.name = "10200 + 400 does not",
     .board = TwoRowsBesideO,
     .type = O,
     .state = 0,
     .x = 0,
     .y = 18,
     .speed = 1,
     .score = 10200,
     .lockNumber = 0.0f,
     .sounds = {"blockchm.wav Sync", "blockchm.wav Sync"},
     .lines = 2,
     .scoreAfter = 10600,
     .speedAfter = 1,
     .interval = 270},
    {.name = "four rows",
     .board = FourRowsBesideI,
     .type = I,
     .state = 1,
     .x = 5,
     .y = 16,
     .speed = 0,
     .score = 0,
     .lockNumber = 0.0f,
     .sounds = {"blockchm.wav Sync", "blockchm.wav Sync", "blockchm.wav Sync", "blockchm.wav Sync",
                "blockhjl.wav Sync"},
     .lines = 4,
     .scoreAfter = 1600,
     .speedAfter = 0,
     .interval = 300},
    {.name = "three rows",
     .board = ThreeRowsBesideI,
     .type = I,
     .state = 1,
     .x = 5,
     .y = 16,
     .speed = 0,
     .score = 0,
     .lockNumber = 0.0f,
     .sounds = {"blockchm.wav Sync", "blockchm.wav Sync", "blockchm.wav Sync"},
     .lines = 3,
     .scoreAfter = 900,
     .speedAfter = 0,
     .interval = 300},
    {.name = "a gap under the item",
     .board = {},
     .type = T,
     .state = 2,
     .x = 0,
     .y = 18,
     .speed = 0,
     .score = 0,
     .lockNumber = 0.95f,
     .sounds = {"blockbsl.wav Async"},
     .lines = 0,
     .scoreAfter = 0,
     .speedAfter = 0,
     .interval = 300},
    {.name = "r * 10 > 8",
     .board = {},
     .type = O,
     .state = 0,
     .x = 0,
     .y = 18,
     .speed = 0,
     .score = 0,
     .lockNumber = 0.95f,
     .sounds = {"blockjy.wav Async"},
     .lines = 0,
     .scoreAfter = 0,
     .speedAfter = 0,
     .interval = 300},
    {.name = "r * 10 == 8 in single precision",
     .board = {},
     .type = O,
     .state = 0,
     .x = 0,
     .y = 18,
     .speed = 0,
     .score = 0,
     .lockNumber = 0.8f,
     .sounds = {},
     .lines = 0,
     .scoreAfter = 0,
     .speedAfter = 0,
     .interval = 300},
    {.name = "speed 10 keeps the speed-9 interval",
     .board = TwoRowsBesideO,
     .type = O,
     .state = 0,
     .x = 0,
     .y = 18,
     .speed = 9,
     .score = 9800,
     .lockNumber = 0.0f,
     .sounds = {"blockchm.wav Sync", "blockchm.wav Sync", "blockggl.wav Async"},
     .lines = 2,
     .scoreAfter = 10200,
     .speedAfter = 10,
     .interval = 30},
    {.name = "speed 12 too",
     .board = {},
     .type = O,
     .state = 0,
     .x = 0,
     .y = 18,
     .speed = 12,
     .score = 0,
     .lockNumber = 0.0f,
     .sounds = {},
     .lines = 0,
     .scoreAfter = 0,
     .speedAfter = 12,
     .interval = 30},
};

TEST(SingleGameLock, TableOfLocks) {
    for (const LockCase& c : LockCases) {
        SCOPED_TRACE(c.name);
        SingleRig rig;
        rig.settings.Speed = c.speed;
        rig.StartWith(O, 0, O, 0);
        rig.Board(c.board);
        rig.Place(c.type, c.state, c.x, c.y);
        rig.game.Field().Score = c.score;
        // Only a lock without a gap draws a number for its cue.
        const bool gap = std::count(c.sounds.begin(), c.sounds.end(), "blockbsl.wav Async") > 0;
        if (!gap)
            rig.random.Push(c.lockNumber);
        rig.NextItemWillBe(T, 0);
        // A fast drop was on, and the window holds something stale.
        rig.timer1.SetInterval(FastDropInterval);
        rig.window.Told = StaleCounters;
        const int drawsBefore = rig.random.Draws;

        ASSERT_EQ(rig.game.Field().TestBottom(), 1);
        rig.game.Tick();

        EXPECT_EQ(rig.window.Sounds, c.sounds);
        for (const std::string& sound : rig.window.Sounds)
            EXPECT_EQ(rig.window.Prepared.count(sound.substr(0, sound.find(' '))), 1u)
                << sound << " was not made ready at the start";
        EXPECT_EQ(rig.random.Draws - drawsBefore, gap ? 2 : 3);
        EXPECT_EQ(rig.game.Field().LineCount, c.lines);
        EXPECT_EQ(rig.game.Field().Score, c.scoreAfter);
        // The window is told the rows, the points and the speed, which is the game's own.
        EXPECT_EQ(rig.window.Told.LineCount, c.lines);
        EXPECT_EQ(rig.window.Told.Score, c.scoreAfter);
        EXPECT_EQ(rig.window.Told.Speed, c.speedAfter);
        EXPECT_EQ(rig.timer1.Interval(), c.interval);
        EXPECT_TRUE(rig.timer1.Enabled());
        // The next item came in at the top.
        EXPECT_EQ(rig.game.Field().ItemType, O);
        EXPECT_EQ(rig.game.Field().NextItemType, T);
        EXPECT_EQ(rig.game.Field().ItemY, 0);
    }
}

// The row cues hold the game one after the other, each with the field it sounds for on the
// screen; the next item is drawn only after the four-row cue has played.
TEST(SingleGameLock, FourRowsPlayInOrderBeforeTheNextItemIsDrawn) {
    SingleRig rig;
    rig.StartWith(O, 0, T, 0);
    rig.Board(FourRowsBesideI);
    rig.Place(I, 1, 5, 16);
    rig.random.Push(0.0f);
    rig.NextItemWillBe(O, 0);
    rig.log.clear();

    rig.game.Tick();

    const EventLog expected = {
        "ShowDrawing", "blockchm.wav Sync", "GameArea",
        "ShowDrawing", "blockchm.wav Sync", "GameArea",
        "ShowDrawing", "blockchm.wav Sync", "GameArea",
        "ShowDrawing", "blockchm.wav Sync", "GameArea",
        "ShowDrawing", "blockhjl.wav Sync", "CountersChanged score=1600 rows=4 speed=0",
        "GameArea",    "NextArea",
    };
    EXPECT_EQ(rig.log, expected);
    // The field is empty again, and the new falling item stands at the top.
    for (int column = 1; column <= Playfield::Columns; ++column)
        EXPECT_EQ(rig.game.Field().BoardData(20, column), 0) << column;
    const CellBox top = FieldCellBox(5, 1);
    EXPECT_EQ(rig.gameArea.Pixel(top.X1, top.Y1), Black);
    EXPECT_EQ(rig.gameArea.Pixel(top.X1 + 3, top.Y1 + 3), PaletteColor(9));
}

// A stack up to row 3 with a hole in column 3: an O locks on it in the top left corner,
// and the next O has no room to fall.
struct GameOverRig : SingleRig {
    // Plays the game to its end in the constructor, so a test begins after the game over. At x -4
    // the O covers columns 1 and 2 of rows 1 and 2 and rests on row 3; column 3 stays open, so no
    // row is cleared and the counters keep the 7 and 2300 set here.
    GameOverRig() {
        StartWith(O, 0, O, 0);
        Board(Picture(18, "##.#######"));
        Place(O, 0, -4, 0);
        game.Field().LineCount = 7;
        game.Field().Score = 2300;
        random.Push(0.0f);
        NextItemWillBe(O, 0);
        game.Tick();
    }
};

TEST(SingleGameOver, SavesOnceShowsTheRankingAndStops) {
    GameOverRig rig;
    EXPECT_EQ(rig.window.Saves, 1);
    // The entry is the game's own rows and points.
    EXPECT_EQ(rig.window.SavedLines, 7);
    EXPECT_EQ(rig.window.SavedScore, 2300);
    EXPECT_EQ(rig.window.Rankings, 1);
    const auto save = std::find(rig.log.begin(), rig.log.end(), "SaveRecord");
    ASSERT_NE(save, rig.log.end());
    EXPECT_EQ(std::next(save) != rig.log.end() ? *std::next(save) : "", "FrmPhb");
    EXPECT_FALSE(rig.timer1.Enabled());
    // The new item is drawn over the stack.
    EXPECT_EQ(rig.gameArea.Pixel(FieldCellBox(5, 1).X1 + 3, FieldCellBox(5, 1).Y1 + 3),
              PaletteColor(9));
}

TEST(SingleGameOver, AMovementKeyResumesOnTheSameField) {
    GameOverRig rig;
    rig.game.KeyDown(KeyCode::Left);
    EXPECT_EQ(rig.game.Field().ItemX, -1);
    EXPECT_TRUE(rig.timer1.Enabled());
    EXPECT_EQ(rig.window.Saves, 1);

    // The moved item cannot fall either: it locks, the next one does not fit, and the game
    // ends a second time with a second entry.
    rig.random.Push(0.0f);
    rig.NextItemWillBe(O, 0);
    rig.game.Tick();
    EXPECT_EQ(rig.game.Field().BoardData(1, 4), 1);
    EXPECT_EQ(rig.window.Saves, 2);
    EXPECT_EQ(rig.window.Rankings, 2);
    EXPECT_FALSE(rig.timer1.Enabled());
}

TEST(SingleGameStart, SetsUpInOrderAndRuns) {
    SingleRig rig;
    rig.settings.Speed = 5;
    rig.settings.StartLine = 2;
    // Twenty start-row cells, all occupied, then the four identities.
    for (int cell = 0; cell < 20; ++cell)
        rig.random.Push(0.9f);
    rig.StartWith(T, 1, I, 1);

    EXPECT_EQ(rig.random.Reseeds, 1);
    // The five cues are made ready first, while nothing plays yet.
    EXPECT_EQ(rig.window.Prepared,
              (std::set<std::string>{"blockchm.wav", "blockhjl.wav", "blockggl.wav", "blockbsl.wav",
                                     "blockjy.wav"}));
    EXPECT_EQ(rig.log.front(), "Prepare");
    EXPECT_TRUE(rig.window.Sounds.empty());
    EXPECT_EQ(rig.game.Field().ItemType, T);
    EXPECT_EQ(rig.game.Field().ItemState, 1);
    EXPECT_EQ(rig.game.Field().NextItemType, I);
    EXPECT_EQ(rig.game.Field().NextItemState, 1);
    for (int column = 1; column <= Playfield::Columns; ++column) {
        EXPECT_EQ(rig.game.Field().BoardData(18, column), 0);
        EXPECT_EQ(rig.game.Field().BoardData(19, column), 1);
        EXPECT_EQ(rig.game.Field().BoardData(20, column), 1);
    }
    EXPECT_EQ(rig.window.Starts, 1);
    EXPECT_EQ(rig.window.Told.Score, 0);
    EXPECT_EQ(rig.window.Told.LineCount, 0);
    EXPECT_EQ(rig.window.Told.Speed, 5);
    EXPECT_EQ(rig.window.StartLine, 2);
    EXPECT_TRUE(rig.timer1.Enabled());
    EXPECT_EQ(rig.timer1.Interval(), 150);
    // The frame, the start rows and the preview are drawn.
    EXPECT_EQ(rig.gameArea.Pixel(3, 3), Black);
    EXPECT_EQ(rig.gameArea.Pixel(205, 405), Black);
    EXPECT_EQ(rig.gameArea.Pixel(4, 4), White);
    EXPECT_EQ(rig.gameArea.Pixel(FieldCellBox(1, 20).X1, FieldCellBox(1, 20).Y1), Black);
    EXPECT_EQ(rig.nextArea.Pixel(PreviewCellBox(5, 1).X1 + 3, PreviewCellBox(5, 1).Y1 + 3),
              PaletteColor(9));
}

TEST(SingleGameStart, ReplacesARunningOrStoppedGame) {
    for (bool running : {true, false}) {
        SCOPED_TRACE(running ? "running" : "stopped");
        SingleRig rig;
        rig.StartWith(O, 0, O, 0);
        rig.Board({"#########."});
        rig.game.Field().DrawBack();
        rig.game.Field().Score = 5000;
        rig.game.Field().LineCount = 7;
        rig.timer1.SetEnabled(running);

        rig.StartWith(I, 0, T, 0);

        EXPECT_EQ(rig.game.Field().Score, 0);
        EXPECT_EQ(rig.game.Field().LineCount, 0);
        EXPECT_EQ(rig.game.Field().BoardData(20, 1), 0);
        EXPECT_EQ(rig.gameArea.Pixel(FieldCellBox(1, 20).X1, FieldCellBox(1, 20).Y1), White);
        EXPECT_EQ(rig.game.Field().ItemType, I);
        EXPECT_EQ(rig.window.Starts, 2);
        EXPECT_EQ(rig.window.Told.Score, 0);
        EXPECT_EQ(rig.window.Saves, 0);
        EXPECT_TRUE(rig.timer1.Enabled());
        EXPECT_EQ(rig.timer1.Interval(), 300);
    }
}

TEST(SingleGameTick, FallsOneRowAndRunsOn) {
    SingleRig rig;
    rig.StartWith(O, 0, T, 0);
    // The fall interval of speed 0 is 300 ms: the item falls when it has passed.
    rig.timer1.Advance(299);
    EXPECT_EQ(rig.game.Field().ItemY, 0);
    rig.timer1.Advance(1);
    EXPECT_EQ(rig.timer1.Ticks, 1);
    EXPECT_EQ(rig.game.Field().ItemY, 1);
    EXPECT_TRUE(rig.timer1.Enabled());
    EXPECT_TRUE(rig.window.Sounds.empty());
    // Row 1 is white again, row 3 holds the item's lower half.
    EXPECT_EQ(rig.gameArea.Pixel(FieldCellBox(5, 1).X1, FieldCellBox(5, 1).Y1), White);
    EXPECT_EQ(rig.gameArea.Pixel(FieldCellBox(5, 3).X1, FieldCellBox(5, 3).Y1), Black);
}

// The pause command stops the fall for as long as it lasts; a move goes on with a full new
// period.
TEST(SingleGamePause, StopsTheFallUntilAMoveKey) {
    SingleRig rig;
    rig.StartWith(O, 0, T, 0);
    rig.timer1.Advance(200);
    rig.game.Pause();
    rig.timer1.Advance(60000);
    EXPECT_EQ(rig.timer1.Ticks, 0);
    EXPECT_EQ(rig.game.Field().ItemY, 0);

    rig.game.KeyDown(KeyCode::Right);
    rig.timer1.Advance(299);
    EXPECT_EQ(rig.game.Field().ItemY, 0);
    rig.timer1.Advance(1);
    EXPECT_EQ(rig.game.Field().ItemY, 1);
    EXPECT_EQ(rig.game.Field().ItemX, 1);
}

// Settings stored while a game runs take effect at their next use: the speed at the next
// cleared row or fast-drop release, the colour at the next block drawn; the start line only
// at the next start.
TEST(SingleGameSettings, NewSettingsServeFromTheirNextUse) {
    SingleRig rig;
    rig.StartWith(O, 0, T, 0);
    ModBlock::Settings changed = rig.settings;
    changed.Speed = 4;
    changed.BlockColor = 12;
    changed.StartLine = 5;
    rig.game.SetSettings(changed);
    EXPECT_EQ(rig.timer1.Interval(), 300);

    rig.game.KeyDown(KeyCode::Down);
    rig.game.KeyUp(KeyCode::Down);
    EXPECT_EQ(rig.timer1.Interval(), 180);
    rig.timer1.Advance(180);
    const CellBox fallen = FieldCellBox(5, 3);
    EXPECT_EQ(rig.gameArea.Pixel(fallen.X1 + 3, fallen.Y1 + 3), PaletteColor(12));
    EXPECT_EQ(rig.game.Field().BoardData(20, 1), 0);
}

TEST(SingleGameKeys, BeforeTheFirstStartNothingMovesOrRuns) {
    SingleRig rig;
    for (int key : {KeyCode::Left, KeyCode::Right, KeyCode::Space, KeyCode::Up}) {
        rig.game.KeyDown(key);
        EXPECT_FALSE(rig.timer1.Enabled()) << key;
    }
    rig.game.Tick();
    EXPECT_TRUE(rig.log.empty());
    EXPECT_FALSE(rig.timer1.Enabled());
    EXPECT_EQ(rig.game.Field().ItemX, 0);

    rig.game.KeyDown(KeyCode::Down);
    EXPECT_EQ(rig.timer1.Interval(), FastDropInterval);
    EXPECT_FALSE(rig.timer1.Enabled());
    rig.game.KeyUp(KeyCode::Down);
    EXPECT_EQ(rig.timer1.Interval(), DesignedInterval);
}

TEST(SingleGameKeys, MovesRestartTheTimerFromAnyState) {
    for (bool running : {true, false}) {
        SCOPED_TRACE(running ? "running" : "paused");
        SingleRig rig;
        rig.StartWith(O, 0, T, 0);
        rig.timer1.SetEnabled(running);
        rig.game.KeyDown(KeyCode::Right);
        EXPECT_EQ(rig.game.Field().ItemX, 1);
        EXPECT_TRUE(rig.timer1.Enabled());
        rig.timer1.SetEnabled(running);
        rig.game.KeyDown(KeyCode::Left);
        EXPECT_EQ(rig.game.Field().ItemX, 0);
        EXPECT_TRUE(rig.timer1.Enabled());
        rig.timer1.SetEnabled(running);
        rig.game.KeyDown(KeyCode::Space);
        EXPECT_EQ(rig.game.Field().ItemState, 1);
        EXPECT_TRUE(rig.timer1.Enabled());
    }
}

TEST(SingleGameKeys, DownOnlyChangesTheIntervalAndUpDoesNothing) {
    for (bool running : {true, false}) {
        SCOPED_TRACE(running ? "running" : "paused");
        SingleRig rig;
        rig.settings.Speed = 2;
        rig.StartWith(T, 0, T, 0);
        rig.timer1.SetEnabled(running);
        rig.log.clear();

        EXPECT_FALSE(rig.game.KeyDown(KeyCode::Up)) << "Up is no key of the game";
        EXPECT_TRUE(rig.log.empty());
        EXPECT_EQ(rig.game.Field().ItemState, 0);
        EXPECT_EQ(rig.timer1.Enabled(), running);

        EXPECT_TRUE(rig.game.KeyDown(KeyCode::Down));
        EXPECT_EQ(rig.timer1.Interval(), 10);
        EXPECT_EQ(rig.timer1.Enabled(), running);
        rig.game.KeyUp(KeyCode::Down);
        EXPECT_EQ(rig.timer1.Interval(), 240);
        EXPECT_EQ(rig.timer1.Enabled(), running);
        EXPECT_TRUE(rig.log.empty());
    }
}

} // namespace
