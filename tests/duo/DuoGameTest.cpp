#include "duo/DuoRig.h"

#include "engine/BlockDrawing.h"
#include "engine/KeyCodes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int I = 0, T = 1, O = 6; // shapes the cases use
constexpr Rgb Blue = MakeRgb(0, 0, 255);

int FullRows(const DuoRig& rig, int player) {
    int rows = 0;
    for (const std::string& line : rig.BoardPicture(player, 1))
        rows += line == "##########" ? 1 : 0;
    return rows;
}

Rgb CellFill(const ImageSurface& surface, int column, int row) {
    const CellBox box = FieldCellBox(column, row);
    return surface.Pixel(box.X1 + 3, box.Y1 + 3);
}

// One lock of the attacker: an upright I drops into the gap of column 10 beside `rows`
// rows that lack only that cell, and completes them.
struct Lock {
    int rows;
    int sent;         // garbage rows this lock pushes into the opponent
    int lines, score; // the attacker's counters after the lock
};

struct AttackCase {
    const char* name;
    int attacker;
    int basis, lines, score; // the attack settings
    std::vector<Lock> locks;
};

const AttackCase AttackCases[] = {
    {.name = "rows, 4 a row: 3 rows keep, 2 more send one",
     .attacker = 1,
     .basis = 1,
     .lines = 4,
     .score = 800,
     .locks = {{3, 0, 3, 900}, {2, 1, 1, 1300}}},
    {.name = "rows, 1 a row: four rows send four",
     .attacker = 1,
     .basis = 1,
     .lines = 1,
     .score = 800,
     .locks = {{4, 4, 0, 1600}}},
    {.name = "player 2 attacks player 1 alike",
     .attacker = 2,
     .basis = 1,
     .lines = 1,
     .score = 800,
     .locks = {{4, 4, 0, 1600}}},
    {.name = "points, 800 a row: four rows send two",
     .attacker = 1,
     .basis = 2,
     .lines = 4,
     .score = 800,
     .locks = {{4, 2, 4, 0}}},
    {.name = "points, 800 a row: the eighth single row sends one",
     .attacker = 2,
     .basis = 2,
     .lines = 4,
     .score = 800,
     .locks = {{1, 0, 1, 100},
               {1, 0, 2, 200},
               {1, 0, 3, 300},
               {1, 0, 4, 400},
               {1, 0, 5, 500},
               {1, 0, 6, 600},
               {1, 0, 7, 700},
               {1, 1, 8, 0}}},
    {.name = "points, 300 a row: four rows send five, 100 left",
     .attacker = 1,
     .basis = 2,
     .lines = 4,
     .score = 300,
     .locks = {{4, 5, 4, 100}}},
    {.name = "no row sends nothing but rewrites both labels",
     .attacker = 1,
     .basis = 1,
     .lines = 4,
     .score = 800,
     .locks = {{0, 0, 0, 0}}},
    {.name = "a price of 0 rows buys nothing",
     .attacker = 1,
     .basis = 1,
     .lines = 0,
     .score = 800,
     .locks = {{1, 0, 1, 100}}},
    {.name = "a negative price of points buys nothing",
     .attacker = 2,
     .basis = 2,
     .lines = 4,
     .score = -5,
     .locks = {{1, 0, 1, 100}}},
};

TEST(DuoGameAttack, TableOfLocks) {
    for (const AttackCase& c : AttackCases) {
        SCOPED_TRACE(c.name);
        DuoRig rig;
        rig.settings.AddLineBasis = static_cast<ModBlock::AttackBasis>(c.basis);
        rig.settings.AddLineLines = c.lines;
        rig.settings.AddLineScore = static_cast<std::int16_t>(c.score);
        rig.StartWith(O, 0, O, 0);
        const int p = c.attacker, opponent = 3 - p;
        int sentSoFar = 0;
        for (std::size_t n = 0; n < c.locks.size(); ++n) {
            const Lock& lock = c.locks[n];
            SCOPED_TRACE(n);
            rig.Board(p, Picture(static_cast<std::size_t>(lock.rows), "#########."));
            rig.Place(p, I, 1, 5, 16);
            // Garbage rows come out full, so the opponent's full rows count them.
            for (int cell = 0; cell < 10 * lock.sent; ++cell)
                rig.random.Push(0.9f);
            rig.NextItemWillBe(T, 0);
            // A fast drop is on, and the window holds something stale.
            rig.Timer(p).SetInterval(FastDropInterval);
            rig.window.Told[p] = {.Score = -1, .LineCount = -1};
            const int drawsBefore = rig.random.Draws;
            const int nextBefore = rig.game.Field(p).NextItemType;

            ASSERT_EQ(rig.game.Field(p).TestBottom(), 1);
            rig.game.Tick(p);

            sentSoFar += lock.sent;
            EXPECT_EQ(FullRows(rig, opponent), sentSoFar);
            EXPECT_EQ(rig.random.Draws - drawsBefore, 10 * lock.sent + 2);
            EXPECT_EQ(rig.window.Told[p].LineCount, lock.lines);
            EXPECT_EQ(rig.window.Told[p].Score, lock.score);
            EXPECT_EQ(rig.game.Field(p).LineCount, lock.lines);
            EXPECT_EQ(rig.game.Field(p).Score, lock.score);
            // The tick keeps the fast drop and runs on; the opponent's timer is untouched.
            EXPECT_EQ(rig.Timer(p).Interval(), FastDropInterval);
            EXPECT_TRUE(rig.Timer(p).Enabled());
            EXPECT_TRUE(rig.Timer(opponent).Enabled());
            EXPECT_EQ(rig.Timer(opponent).Interval(), 300);
            // The next item came in at the top.
            EXPECT_EQ(rig.game.Field(p).ItemType, nextBefore);
            EXPECT_EQ(rig.game.Field(p).NextItemType, T);
            EXPECT_EQ(rig.game.Field(p).ItemY, 0);
        }
        EXPECT_TRUE(rig.window.Losers.empty());
    }
}

// A garbage row moves the opponent's rows up, brings in the random row at the bottom and
// redraws the field with the falling item where it was.
TEST(DuoGameAttack, GarbageGoesIntoTheOpponentsField) {
    DuoRig rig;
    rig.settings.AddLineLines = 1;
    rig.StartWith(O, 0, T, 0);
    rig.Board(2, {"#.........", "##.......#"});
    rig.Place(2, T, 0, 0, 10);
    rig.game.Field(2).DrawBack();
    rig.game.Field(2).ShowItem();
    const Playfield before = rig.game.Field(2);

    rig.Board(1, {"#########."});
    rig.Place(1, I, 1, 5, 16);
    for (int column = 1; column <= 10; ++column)
        rig.random.Push(column % 2 == 1 ? 0.9f : 0.1f);
    rig.NextItemWillBe(O, 0);
    rig.game.Tick(1);

    EXPECT_EQ(rig.BoardPicture(2, 18), Picture({"#.........", "##.......#", "#.#.#.#.#."}));
    const Playfield& after = rig.game.Field(2);
    EXPECT_EQ(after.ItemX, before.ItemX);
    EXPECT_EQ(after.ItemY, before.ItemY);
    EXPECT_EQ(after.ItemType, before.ItemType);
    EXPECT_EQ(after.ItemData, before.ItemData);
    EXPECT_EQ(after.LineCount, 0);
    // The field shows the new rows in blue and the item over them; player 1's field has no
    // garbage.
    EXPECT_EQ(CellFill(rig.gameArea2, 1, 20), Blue);
    EXPECT_EQ(CellFill(rig.gameArea2, 2, 20), White);
    EXPECT_EQ(CellFill(rig.gameArea2, 10, 19), Blue);
    EXPECT_EQ(CellFill(rig.gameArea2, 10, 20), White);
    for (const ItemCell& cell : after.ItemData)
        EXPECT_EQ(CellFill(rig.gameArea2, cell.Column + after.ItemX, cell.Row + after.ItemY), Blue);
    // Player 1 keeps the rest of its I and gets nothing back.
    EXPECT_EQ(rig.BoardPicture(1, 17),
              Picture({"..........", ".........#", ".........#", ".........#"}));
}

// A stack up to row 3 with a hole in column 3: an O locks on it in the top left corner, and
// the next O has no room to fall.
struct GameOverRig : DuoRig {
    explicit GameOverRig(int loser) : Loser(loser) {
        StartWith(O, 0, O, 0);
        Board(loser, Picture(18, "##.#######"));
        Place(loser, O, 0, -4, 0);
        NextItemWillBe(O, 0);
        game.Tick(loser);
    }
    int Loser;
};

TEST(DuoGameOver, TheLoserIsNamedOnceAndBothStop) {
    for (int loser : {1, 2}) {
        SCOPED_TRACE(loser);
        GameOverRig rig(loser);
        const int winner = 3 - loser;
        EXPECT_EQ(rig.window.Losers, std::vector<int>{loser});
        EXPECT_TRUE(rig.window.TimersOffAtMessage);
        EXPECT_FALSE(rig.timer1.Enabled());
        EXPECT_FALSE(rig.timer2.Enabled());
        // The winner's item stays where it was.
        EXPECT_EQ(rig.game.Field(winner).ItemY, 0);
        // The new item is drawn over the stack.
        EXPECT_EQ(CellFill(rig.Area(loser), 5, 1), Blue);
    }
}

// After the message the loser's keys set the loser's cycle going alone: the moved item still
// cannot fall, locks at the next tick, and the one after it does not fit either.
TEST(DuoGameOver, TheLosersKeyResumesOnlyTheLoser) {
    for (int loser : {1, 2}) {
        SCOPED_TRACE(loser);
        GameOverRig rig(loser);
        rig.game.KeyDown(loser == 1 ? KeyCode::V : KeyCode::Left);
        EXPECT_EQ(rig.game.Field(loser).ItemX, -1);
        EXPECT_TRUE(rig.Timer(loser).Enabled());
        EXPECT_FALSE(rig.Timer(3 - loser).Enabled());

        rig.NextItemWillBe(O, 0);
        rig.game.Tick(loser);
        EXPECT_EQ(rig.game.Field(loser).BoardData(1, 4), 1);
        EXPECT_EQ(rig.window.Losers, std::vector<int>({loser, loser}));
        EXPECT_FALSE(rig.timer1.Enabled());
        EXPECT_FALSE(rig.timer2.Enabled());
    }
}

// The start resets both fields of a match in progress, draws in a fixed order and interleaves
// the players' random draws.
TEST(DuoGameStart, SetsUpBothPlayersInOrder) {
    DuoRig rig;
    rig.StartWith(O, 0, O, 0);
    rig.Board(1, {"#########."});
    rig.Board(2, {"#........."});
    rig.game.Field(1).Score = 500;
    rig.game.Field(2).LineCount = 3;
    rig.timer1.SetInterval(10);
    rig.timer2.SetEnabled(false);
    rig.log.clear();

    // Eight different identities, in the order the start draws them.
    const int draws[8][2] = {{1, 7}, {2, 7}, {3, 4}, {1, 4}, {4, 7}, {5, 7}, {2, 4}, {0, 4}};
    for (const auto& draw : draws)
        rig.random.Push(RandomFor(draw[0], draw[1]));
    rig.game.Start(rig.settings);

    const Playfield& one = rig.game.Field(1);
    const Playfield& two = rig.game.Field(2);
    EXPECT_EQ(one.ItemType, 1);
    EXPECT_EQ(two.ItemType, 2);
    EXPECT_EQ(one.ItemState, 3);
    EXPECT_EQ(two.ItemState, 1);
    EXPECT_EQ(one.NextItemType, 4);
    EXPECT_EQ(two.NextItemType, 5);
    EXPECT_EQ(one.NextItemState, 2);
    EXPECT_EQ(two.NextItemState, 0);
    EXPECT_EQ(one.ItemData, ItemCellsOf(1, 3));
    EXPECT_EQ(two.NextItemData, ItemCellsOf(5, 0));

    // Both frames, then the window's captions and counters at nought.
    EventLog expected = {"GameArea1", "GameArea2", "GameStarted"};
    for (const char* entry : {"GameArea1", "GameArea2", "Reseed"})
        expected.push_back(entry);
    expected.insert(expected.end(), 8, "draw");
    for (const char* entry : {"GameArea1", "GameArea2", "NextArea1", "NextArea2"})
        expected.push_back(entry);
    EXPECT_EQ(rig.log, expected);

    for (int p : {1, 2}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(rig.game.Field(p).Score, 0);
        EXPECT_EQ(rig.game.Field(p).LineCount, 0);
        EXPECT_EQ(rig.BoardPicture(p, 20), Picture({".........."}));
        EXPECT_TRUE(rig.Timer(p).Enabled());
        EXPECT_EQ(rig.Timer(p).Interval(), 300);
        EXPECT_EQ(rig.game.Field(p).BaseInterval, 300);
        // The frame, the empty field and the preview, all blocks pure blue.
        EXPECT_EQ(rig.Area(p).Pixel(3, 3), Black);
        EXPECT_EQ(rig.Area(p).Pixel(205, 405), Black);
        EXPECT_EQ(rig.Area(p).Pixel(4, 4), White);
        EXPECT_EQ(CellFill(rig.Area(p), 1, 20), White);
    }
    const ItemCell cell = one.ItemData[0];
    EXPECT_EQ(CellFill(rig.gameArea1, cell.Column, cell.Row), Blue);
    const CellBox preview = PreviewCellBox(two.NextItemData[0].Column, two.NextItemData[0].Row);
    EXPECT_EQ(rig.nextArea2.Pixel(preview.X1 + 3, preview.Y1 + 3), Blue);
}

TEST(DuoGameTick, FallsOneRowOfItsOwnPlayerOnly) {
    DuoRig rig;
    rig.StartWith(O, 0, O, 0);
    rig.log.clear();
    rig.timer2.Advance(300);
    EXPECT_EQ(rig.game.Field(2).ItemY, 1);
    EXPECT_EQ(rig.game.Field(1).ItemY, 0);
    EXPECT_TRUE(rig.timer2.Enabled());
    EXPECT_EQ(rig.log, EventLog({"GameArea2"}));
    EXPECT_EQ(rig.random.Draws, 8);
    EXPECT_EQ(CellFill(rig.gameArea2, 5, 1), White);
    EXPECT_EQ(CellFill(rig.gameArea2, 5, 3), Blue);
}

// The pause command stops both players; each player's own move sets only that player going.
TEST(DuoGamePause, StopsBothUntilEachPlayersMove) {
    DuoRig rig;
    rig.StartWith(T, 0, T, 0);
    rig.game.Pause();
    rig.timer1.Advance(60000);
    rig.timer2.Advance(60000);
    EXPECT_EQ(rig.timer1.Ticks + rig.timer2.Ticks, 0);

    rig.game.KeyDown(KeyCode::V);
    rig.timer1.Advance(300);
    rig.timer2.Advance(300);
    EXPECT_EQ(rig.game.Field(1).ItemY, 1);
    EXPECT_EQ(rig.game.Field(2).ItemY, 0);
}

// An attack rule stored during a match serves from the next cleared row.
TEST(DuoGameSettings, ANewAttackRuleServesFromTheNextRow) {
    DuoRig rig;
    rig.StartWith(O, 0, O, 0);
    ModBlock::Settings changed = rig.settings;
    changed.AddLineLines = 1;
    rig.game.SetSettings(changed);
    rig.Board(1, {"#########."});
    rig.Place(1, I, 1, 5, 16);
    for (int cell = 0; cell < 10; ++cell)
        rig.random.Push(0.9f);
    rig.NextItemWillBe(T, 0);
    rig.game.Tick(1);
    EXPECT_EQ(FullRows(rig, 2), 1);
}

TEST(DuoGameKeys, BeforeTheFirstStartNothingMovesOrRuns) {
    DuoRig rig;
    for (int key :
         {KeyCode::Left, KeyCode::Right, KeyCode::Enter, KeyCode::V, KeyCode::N, KeyCode::Q}) {
        rig.game.KeyDown(key);
        EXPECT_FALSE(rig.timer1.Enabled()) << key;
        EXPECT_FALSE(rig.timer2.Enabled()) << key;
    }
    rig.game.Tick(1);
    rig.game.Tick(2);
    EXPECT_TRUE(rig.log.empty());
    for (int p : {1, 2}) {
        EXPECT_FALSE(rig.Timer(p).Enabled());
        EXPECT_EQ(rig.game.Field(p).ItemX, 0);
        EXPECT_EQ(rig.game.Field(p).ItemY, 0);
    }

    for (int key : {KeyCode::B, KeyCode::Down}) {
        const int p = key == KeyCode::B ? 1 : 2;
        rig.game.KeyDown(key);
        EXPECT_EQ(rig.Timer(p).Interval(), FastDropInterval);
        rig.game.KeyUp(key);
        EXPECT_EQ(rig.Timer(p).Interval(), DesignedInterval);
        EXPECT_FALSE(rig.Timer(p).Enabled());
    }
}

struct KeyCase {
    int key;
    int player;
    int dx, dState; // the change of the player's item, none for a fast drop
};

const KeyCase KeyCases[] = {
    {.key = KeyCode::Left, .player = 2, .dx = -1, .dState = 0},
    {.key = KeyCode::Right, .player = 2, .dx = 1, .dState = 0},
    {.key = KeyCode::Enter, .player = 2, .dx = 0, .dState = 1},
    {.key = KeyCode::V, .player = 1, .dx = -1, .dState = 0},
    {.key = KeyCode::N, .player = 1, .dx = 1, .dState = 0},
    {.key = KeyCode::Q, .player = 1, .dx = 0, .dState = 1},
    {.key = KeyCode::Down, .player = 2, .dx = 0, .dState = 0},
    {.key = KeyCode::B, .player = 1, .dx = 0, .dState = 0},
};

// Each key acts on its own player only, stopped or running; moves and turns set that
// player's timer running, the fast drops only change its interval.
TEST(DuoGameKeys, EachKeyActsOnItsOwnPlayer) {
    for (const KeyCase& c : KeyCases) {
        for (bool running : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.key << (running ? " running" : " stopped"));
            DuoRig rig;
            rig.StartWith(T, 0, T, 0);
            rig.timer1.SetEnabled(running);
            rig.timer2.SetEnabled(running);
            const int other = 3 - c.player;
            const bool fastDrop = c.key == KeyCode::Down || c.key == KeyCode::B;

            rig.game.KeyDown(c.key);

            EXPECT_EQ(rig.game.Field(c.player).ItemX, c.dx);
            EXPECT_EQ(rig.game.Field(c.player).ItemState, c.dState);
            EXPECT_EQ(rig.Timer(c.player).Enabled(), running || !fastDrop);
            EXPECT_EQ(rig.Timer(c.player).Interval(), fastDrop ? 10 : 300);
            EXPECT_EQ(rig.game.Field(other).ItemX, 0);
            EXPECT_EQ(rig.game.Field(other).ItemState, 0);
            EXPECT_EQ(rig.Timer(other).Enabled(), running);
            EXPECT_EQ(rig.Timer(other).Interval(), 300);

            rig.game.KeyUp(c.key);
            EXPECT_EQ(rig.Timer(c.player).Interval(), 300);
            EXPECT_EQ(rig.Timer(c.player).Enabled(), running || !fastDrop);
        }
    }
}

TEST(DuoGameKeys, OtherKeysDoNothing) {
    DuoRig rig;
    rig.StartWith(T, 0, T, 0);
    rig.timer1.SetEnabled(false);
    rig.timer2.SetEnabled(false);
    rig.log.clear();
    for (int key : {KeyCode::Space, KeyCode::Up, int('A'), int('M'), 0x1000000}) {
        EXPECT_FALSE(rig.game.KeyDown(key)) << key;
        EXPECT_FALSE(rig.game.KeyUp(key)) << key;
    }
    EXPECT_TRUE(rig.log.empty());
    EXPECT_FALSE(rig.timer1.Enabled());
    EXPECT_FALSE(rig.timer2.Enabled());
    EXPECT_EQ(rig.game.Field(1).ItemState, 0);
    EXPECT_EQ(rig.game.Field(2).ItemState, 0);
}

} // namespace
