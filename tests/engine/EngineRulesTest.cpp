/*
 * Checks the rules of the playfield on small hand-made positions: the shape table, the border,
 * shifts, turns, falls, locking, row clearing, garbage rows and the state before the first
 * InitData. A test usually builds a Rig, puts a picture into the grid with SetBoard and an item
 * over it with PlaceItem, calls the method and reads the grid back as a picture. Grid and item
 * stay apart until SetFlag writes the item into the grid, so many tests look at both. Where
 * drawing belongs to the rule, an image taken before the call is compared with the surface
 * afterwards.
 */
#include "engine/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

const Picture EmptyField(20, "..........");

// An empty field with the given rows (1..20) filled in.
Picture Board(std::initializer_list<std::pair<int, std::string>> rows) {
    // Works on a copy, so the shared empty picture stays empty. Row r of the field is index r - 1,
    // and the index is not checked.
    Picture picture = EmptyField;
    for (const auto& [row, line] : rows)
        picture[static_cast<std::size_t>(row - 1)] = line;
    return picture;
}

// Rows 1..n of the field as a picture of the item alone.
Picture TopRows(const Playfield& field, int n) {
    // '@' is a cell of the item, '#' a locked one and '%' a cell that is both, so an overlap
    // cannot hide in the comparison.
    Picture picture = BoardPicture(field, 1, WithItem::Yes);
    picture.resize(static_cast<std::size_t>(n));
    return picture;
}

TEST(EngineShapeTable, SpotValues) {
    InitItemTable();
    // The indexes are shape, state, cell and then 0 for the column or 1 for the row, both in field
    // coordinates at offset 0. Code that swaps the last two would read column 3, row 6 here.
    EXPECT_EQ(ItemTable[2][1][3][0], 6);
    EXPECT_EQ(ItemTable[2][1][3][1], 3);
    EXPECT_EQ(ItemTable[3][3][0][0], 5);
    EXPECT_EQ(ItemTable[3][3][0][1], 3);
    for (int state = 0; state < StateCount; ++state) {
        EXPECT_EQ(ItemTable[6][state][3][0], 6) << state;
        EXPECT_EQ(ItemTable[6][state][3][1], 2) << state;
    }
    // Every state keeps to the 4 x 4 spawn area and touches row 1.
    for (int shape = 0; shape < ShapeCount; ++shape)
        for (int state = 0; state < StateCount; ++state) {
            // An item placed with both offsets at 0 must start in row 1 itself; a state without a
            // cell there would appear one row too low.
            bool touchesTop = false;
            for (const ItemCell& cell : ItemCellsOf(shape, state)) {
                EXPECT_TRUE(cell.Column >= 4 && cell.Column <= 7) << shape << state;
                EXPECT_TRUE(cell.Row >= 1 && cell.Row <= 4) << shape << state;
                touchesTop = touchesTop || cell.Row == 1;
            }
            EXPECT_TRUE(touchesTop) << shape << state;
        }
}

TEST(EngineShapeTable, ItemDataChangesOnlyThroughGetItemData) {
    Rig rig;
    PlaceItem(rig.field, 0, 1);
    EXPECT_EQ(TopRows(rig.field, 5),
              (Picture{"....@.....", "....@.....", "....@.....", "....@.....", ".........."}));
    rig.field.ItemState = 2;
    // Setting ItemState alone leaves the old cells in place, so the item would be drawn and tested
    // in its former state until GetItemData runs.
    EXPECT_EQ(rig.field.ItemData, ItemCellsOf(0, 1));
    rig.field.GetItemData();
    EXPECT_EQ(TopRows(rig.field, 2), (Picture{"...@@@@...", ".........."}));

    rig.field.NextItemType = 2;
    rig.field.NextItemState = 1;
    rig.field.GetNextItemData();
    EXPECT_EQ(rig.field.NextItemData, ItemCellsOf(2, 1));
    // Loading the next item's cells must not touch those of the falling one.
    EXPECT_EQ(rig.field.ItemData, ItemCellsOf(0, 2));
}

TEST(EnginePlayfield, InitDataBuildsTheBorderAndResetsTheCounters) {
    Rig rig;
    Playfield& field = rig.field;
    // Writes zeros and ones over the whole grid and past its edges, so InitData has to set both
    // the border and the inside anew and cannot pass by leaving old values.
    for (int row = -3; row <= 28; ++row)
        for (int column = -5; column <= 18; ++column)
            field.SetBoardData(row, column, (row + column) % 2);
    PlaceItem(field, 3, 2, 4, 9);
    field.NextItemType = 5;
    field.LineCount = 12;
    field.Score = 3400;
    field.BaseInterval = 120;

    field.InitData();
    for (int row = Playfield::FirstRow; row <= Playfield::LastRow; ++row)
        for (int column = Playfield::FirstColumn; column <= Playfield::LastColumn; ++column) {
            const bool inner = row >= 1 && row <= 20 && column >= 1 && column <= 10;
            // The border is 1 like a locked cell, so one test for occupied cells stops an item at
            // walls, floor and stack alike.
            ASSERT_EQ(field.BoardData(row, column), inner ? 0 : 1) << row << "," << column;
        }
    EXPECT_EQ(field.ItemX, 0);
    EXPECT_EQ(field.ItemY, 0);
    EXPECT_EQ(field.LineCount, 0);
    EXPECT_EQ(field.Score, 0);
    EXPECT_EQ(field.BaseInterval, 300);
    // The identities are the start command's business.
    EXPECT_EQ(field.ItemType, 3);
    EXPECT_EQ(field.ItemState, 2);
    EXPECT_EQ(field.NextItemType, 5);
    // The cells stay with the identities: after InitData the old item is still loaded, now at
    // offset 0, until new identities are set and GetItemData is called.
    EXPECT_EQ(field.ItemData, ItemCellsOf(3, 2));
}

TEST(EnginePlayfield, GridOutsideItsRangeReadsOccupiedAndIgnoresWrites) {
    Rig rig;
    // The first four places lie just past one edge each, and the last is far outside. Reading 1
    // there means that a cell beyond the grid blocks an item as a wall does.
    for (auto [row, column] : {std::pair{-1, 5}, {26, 5}, {5, -3}, {5, 16}, {-100, 1000}}) {
        rig.field.SetBoardData(row, column, 0);
        EXPECT_EQ(rig.field.BoardData(row, column), 1) << row << "," << column;
    }
    // Any value other than 0 is to be kept as 1, which lets callers compare with 1 or add cells
    // up.
    rig.field.SetBoardData(5, 5, 7);
    EXPECT_EQ(rig.field.BoardData(5, 5), 1);
}

// The shift count is exact: each of them must succeed and the one after must be refused.
struct ShiftCase {
    const char* name;
    Picture board;
    int type, state;
    bool left;
    int shifts;   // how many succeed before the next is refused
    Picture rows; // the item's rows afterwards, from row 1
};

TEST(EnginePlayfield, ShiftsStopAtWallsAndLockedCells) {
    // The lying line starts in columns 4..7, so three shifts reach columns 1..4 or 7..10. The
    // square starts in 5..6 and reaches 9..10 after four. With a locked cell in column 2 it stops
    // in columns 3..4 after two.
    const ShiftCase cases[] = {
        {.name = "line to the left wall",
         .board = {},
         .type = 0,
         .state = 0,
         .left = true,
         .shifts = 3,
         .rows = {"@@@@......"}},
        {.name = "line to the right wall",
         .board = {},
         .type = 0,
         .state = 0,
         .left = false,
         .shifts = 3,
         .rows = {"......@@@@"}},
        {.name = "square to the right wall",
         .board = {},
         .type = 6,
         .state = 0,
         .left = false,
         .shifts = 4,
         .rows = {"........@@", "........@@"}},
        {.name = "square against a locked cell",
         .board = Board({{2, ".#........"}}),
         .type = 6,
         .state = 0,
         .left = true,
         .shifts = 2,
         .rows = {"..@@......", ".#@@......"}},
    };
    for (const ShiftCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        SetBoard(rig.field, c.board);
        PlaceItem(rig.field, c.type, c.state);
        // The item must be on the surface before the shifts, or the image compared below would not
        // show whether a refused shift erased it.
        rig.field.ShowItem();
        for (int i = 0; i < c.shifts; ++i) {
            const int before = rig.field.ItemX;
            c.left ? rig.field.MoveLeft() : rig.field.MoveRight();
            ASSERT_EQ(rig.field.ItemX, before + (c.left ? -1 : 1)) << i;
        }
        // A copy of its own, taken after the last good shift, which later painting on the surface
        // cannot change.
        const QImage image = rig.game.Image().copy();
        const int x = rig.field.ItemX;
        c.left ? rig.field.MoveLeft() : rig.field.MoveRight();
        EXPECT_EQ(rig.field.ItemX, x);
        EXPECT_EQ(rig.game.Image(), image) << "a refused shift draws nothing";
        EXPECT_EQ(TopRows(rig.field, static_cast<int>(c.rows.size())), c.rows);
    }
}

// x and y are offsets added to the table's columns and rows, not field columns: the upright line
// has table column 5, so x = 5 puts it in column 10.
struct TurnCase {
    const char* name;
    Picture board; // rows 1.. of the field, the rest empty
    int type, state, x, y;
    int stateAfter, xAfter;
    Picture rows; // rows 1.. afterwards, with the item
};

TEST(EnginePlayfield, RotateNudgesInItsFixedOrder) {
    // X0 is the offset before the turn. With the locked cell in column 7, the lying line needs
    // columns 4..7, 5..8 and 6..9 at X0, X0 + 1 and X0 + 2, all blocked. It would fit at both X0 -
    // 1 and X0 - 2, and the expected -1 shows that the nearer place is tried first. The case with
    // the cell in column 4 shows the same for + 1 before + 2.
    const TurnCase cases[] = {
        {.name = "line in column 10 passes at X0 - 2",
         .board = {},
         .type = 0,
         .state = 1,
         .x = 5,
         .y = 0,
         .stateAfter = 2,
         .xAfter = 3,
         .rows = {"......@@@@"}},
        {.name = "line in column 1 passes at X0 + 1",
         .board = {},
         .type = 0,
         .state = 1,
         .x = -4,
         .y = 0,
         .stateAfter = 2,
         .xAfter = -3,
         .rows = {"@@@@......"}},
        {.name = "line on the floor cannot stand up",
         .board = {},
         .type = 0,
         .state = 0,
         .x = 0,
         .y = 19,
         .stateAfter = 0,
         .xAfter = 0,
         .rows = {}},
        {.name = "blocked at X0, passes at X0 + 1",
         .board = {"...#......"},
         .type = 0,
         .state = 1,
         .x = 0,
         .y = 0,
         .stateAfter = 2,
         .xAfter = 1,
         .rows = {"...#@@@@.."}},
        {.name = "blocked at X0..X0 + 2, passes at X0 - 1",
         .board = {"......#..."},
         .type = 0,
         .state = 1,
         .x = 0,
         .y = 0,
         .stateAfter = 2,
         .xAfter = -1,
         .rows = {"..@@@@#..."}},
        {.name = "boxed in, stays as it was",
         .board = {"...#.#....", "...#.#....", "...#.#....", "...#.#...."},
         .type = 0,
         .state = 1,
         .x = 0,
         .y = 0,
         .stateAfter = 1,
         .xAfter = 0,
         .rows = {"...#@#....", "...#@#....", "...#@#....", "...#@#...."}},
        {.name = "square only advances its state",
         .board = {},
         .type = 6,
         .state = 3,
         .x = 2,
         .y = 7,
         .stateAfter = 0,
         .xAfter = 2,
         .rows = {}},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        Picture board = c.board;
        // The pictures of these cases count from row 1, while SetBoard puts a short picture at the
        // bottom, so the missing rows are added below first.
        board.resize(20, "..........");
        SetBoard(rig.field, board);
        PlaceItem(rig.field, c.type, c.state, c.x, c.y);
        const ItemCells cellsBefore = rig.field.ItemData;
        rig.field.Rotate();
        EXPECT_EQ(rig.field.ItemState, c.stateAfter);
        EXPECT_EQ(rig.field.ItemX, c.xAfter);
        // Turning moves an item sideways only. The line on the floor would need rows 20..23 to
        // stand up, and it is not lifted to make room.
        EXPECT_EQ(rig.field.ItemY, c.y);
        EXPECT_EQ(rig.field.ItemData, ItemCellsOf(c.type, c.stateAfter));
        // Cases without rows leave the picture out and rely on the state, the offsets and the
        // cells.
        if (!c.rows.empty()) {
            EXPECT_EQ(TopRows(rig.field, static_cast<int>(c.rows.size())), c.rows);
        }
        // A refused turn must put the old cells back, not just the old state number.
        if (c.stateAfter == c.state) {
            EXPECT_EQ(rig.field.ItemData, cellsBefore);
        }
    }
}

TEST(EnginePlayfield, RotateErasesAndRedrawsEvenWhenRefused) {
    Rig rig;
    // The line lies in row 20, columns 4..7, where no sideways place lets it stand up, so the turn
    // is sure to be refused.
    PlaceItem(rig.field, 0, 0, 0, 19);
    rig.field.ShowItem();
    const QImage image = rig.game.Image().copy();
    // Another block painted inside a cell of the item shows whether it is redrawn.
    rig.game.FillRect(85, 385, 103, 403, MakeRgb(1, 2, 3));
    // The painted patch covers the box of column 5, row 20 exactly. It can only disappear if the
    // refused turn draws the item again, so a turn that returned early would fail.
    rig.field.Rotate();
    EXPECT_EQ(rig.field.ItemState, 0);
    EXPECT_EQ(rig.game.Image(), image);
}

TEST(EnginePlayfield, ShapesFallToTheFloor) {
    // An item that starts in row 1 and is h rows high falls 20 - h steps: 19 for the lying line,
    // 18 for shapes of two rows and 17 for those of three.
    const int expected[ShapeCount] = {19, 18, 18, 18, 17, 17, 18};
    for (int shape = 0; shape < ShapeCount; ++shape) {
        Rig rig;
        PlaceItem(rig.field, shape, 0);
        int falls = 0;
        // The limit of 30 lies above every expected count, so a floor that is never found fails
        // the test instead of hanging it.
        while (rig.field.TestBottom() == 0 && falls < 30) {
            rig.field.FallStep();
            ++falls;
        }
        EXPECT_EQ(falls, expected[shape]) << "shape " << shape;
        EXPECT_EQ(rig.field.TestBottom(), 1);
        // A step asked for anyway keeps the item on the floor.
        rig.field.FallStep();
        EXPECT_EQ(rig.field.ItemY, expected[shape]) << "shape " << shape;
    }
}

TEST(EnginePlayfield, FallStopsOnLockedCells) {
    Rig rig;
    SetBoard(rig.field, Board({{11, "....#....."}}));
    PlaceItem(rig.field, 6, 0);
    while (rig.field.TestBottom() == 0)
        rig.field.FallStep();
    // The square covers rows 1 + 8 and 2 + 8. Only its left half stands on the locked cell in
    // column 5, and one supported cell is enough to stop it.
    EXPECT_EQ(rig.field.ItemY, 8); // rows 9..10, on top of row 11
}

// expected is a yes or no, not a number of gaps: two gaps give 1 just as one does.
struct BadCase {
    const char* name;
    Picture floor; // bottom rows before the item locks
    int type, state;
    int expected;
};

TEST(EnginePlayfield, TestBadFindsGapsUnderTheLockedItem) {
    const BadCase cases[] = {
        {.name = "T on its point leaves two gaps",
         .floor = {},
         .type = 1,
         .state = 2,
         .expected = 1},
        {.name = "square on the floor", .floor = {}, .type = 6, .state = 0, .expected = 0},
        {.name = "T on its point over a notched floor",
         .floor = {"...#.#...."},
         .type = 1,
         .state = 2,
         .expected = 0},
        {.name = "upright line on the floor", .floor = {}, .type = 0, .state = 1, .expected = 0},
        {.name = "S on the floor leaves one gap",
         .floor = {},
         .type = 4,
         .state = 1,
         .expected = 1},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        Picture board = EmptyField;
        // Places the rows at the bottom of the picture: with one floor row, index 0 goes to 20 - 1
        // + 0 = 19, which is row 20.
        for (std::size_t i = 0; i < c.floor.size(); ++i)
            board[20 - c.floor.size() + i] = c.floor[i];
        SetBoard(rig.field, board);
        PlaceItem(rig.field, c.type, c.state);
        while (rig.field.TestBottom() == 0)
            rig.field.FallStep();
        // The item is written into the grid before TestBad looks for empty cells under it, the
        // same order in which a locking step calls them.
        rig.field.SetFlag();
        EXPECT_EQ(rig.field.TestBad(), c.expected);
    }
}

TEST(EnginePlayfield, SetFlagLocksWithoutDrawing) {
    Rig rig;
    SetBoard(rig.field, {"....#....."});
    PlaceItem(rig.field, 6, 0, -1, 17); // columns 4..5, rows 18..19
    // The item is drawn first because SetFlag leaves the screen to show what was already there.
    // Its pixels simply stay, and a repaint here would be extra work that the image comparison
    // catches.
    rig.field.ShowItem();
    const QImage image = rig.game.Image().copy();
    rig.field.SetFlag();
    // The picture starts at row 17 and is taken without the item, so the square appears as '#'
    // only because it is now in the grid.
    EXPECT_EQ(BoardPicture(rig.field, 17),
              (Picture{"..........", "...##.....", "...##.....", "....#....."}));
    EXPECT_EQ(rig.game.Image(), image);
}

TEST(EnginePlayfield, SetStartLineFillsBottomRowsFromTheFloorUp) {
    // Row 20 is drawn first, columns left to right; 0.5 makes 1, 0.49 makes 0.
    const Picture rows = {
        "#.#.#.#.#.", "##..##..##", "#########.", "..........", "#.........", ".........#",
        "##########", ".#.#.#.#.#", "###.......", ".......###", "#...##...#", "...####...",
    };
    Rig rig;
    // Index 0 of the picture is row 9, so row - 9 finds the line. Odd rows use 0.5 and 0.49, right
    // at the border between filled and empty, and even rows use values near the ends of the range.
    for (int row = 20; row >= 9; --row)
        for (char c : rows[static_cast<std::size_t>(row - 9)])
            rig.random.Push(c == '#' ? (row % 2 ? 0.5f : 0.999f) : (row % 2 ? 0.49f : 0.0f));
    rig.field.SetStartLine(12);
    Picture expected(8, "..........");
    expected.insert(expected.end(), rows.begin(), rows.end());
    EXPECT_EQ(BoardPicture(rig.field, 1), expected);
    // Twelve rows of ten cells, one number each. A different count would shift all the random
    // numbers the game draws afterwards.
    EXPECT_EQ(rig.random.Draws, 120);

    Rig none;
    none.random.Push(0.9f);
    // Zero rows must not draw a number at all, even though one is waiting.
    none.field.SetStartLine(0);
    EXPECT_EQ(BoardPicture(none.field, 1), EmptyField);
    EXPECT_EQ(none.random.Draws, 0);

    // More rows than the field holds fill the field and leave the border alone.
    Rig over;
    over.random.Push(0.9f);
    // The request is cut to the 20 rows of the field, so 200 numbers are drawn and not 250. Row 0
    // above must still be border, which the loop checks over its whole width.
    over.field.SetStartLine(25);
    EXPECT_EQ(BoardPicture(over.field, 1), Picture(20, "##########"));
    EXPECT_EQ(over.random.Draws, 200);
    for (int column = -2; column <= 15; ++column)
        EXPECT_EQ(over.field.BoardData(0, column), 1);
}

TEST(EnginePlayfield, TakeNextItemDrawsShapeThenStateAndPaintsNothing) {
    Rig rig;
    PlaceItem(rig.field, 1, 1, 3, 12);
    rig.field.NextItemType = 4;
    rig.field.NextItemState = 3;
    // The numbers come back in the order pushed, so drawing the state before the shape would give
    // other results than shape 5 in state 0.
    rig.random.Push(RandomFor(5, 7));
    rig.random.Push(RandomFor(0, 4));
    const QImage game = rig.game.Image().copy(), next = rig.next.Image().copy();
    rig.field.TakeNextItem();
    EXPECT_EQ(rig.field.ItemX, 0);
    EXPECT_EQ(rig.field.ItemY, 0);
    EXPECT_EQ(rig.field.ItemType, 4);
    EXPECT_EQ(rig.field.ItemState, 3);
    // The former next item has become the falling one with its cells loaded, so no GetItemData
    // call is needed after TakeNextItem.
    EXPECT_EQ(rig.field.ItemData, ItemCellsOf(4, 3));
    EXPECT_EQ(rig.field.NextItemType, 5);
    EXPECT_EQ(rig.field.NextItemState, 0);
    EXPECT_EQ(rig.field.NextItemData, ItemCellsOf(5, 0));
    EXPECT_EQ(rig.random.Draws, 2);
    EXPECT_EQ(rig.game.Image(), game);
    // Neither surface changes, so whoever calls this must follow it with ShowItem and
    // ShowNextItem.
    EXPECT_EQ(rig.next.Image(), next);
}

TEST(EnginePlayfield, NothingMovesOrDrawsBeforeTheFirstInitData) {
    // With false the Rig leaves InitData out, so the grid has no border yet and reads 0
    // everywhere.
    Rig rig(false);
    Playfield& field = rig.field;
    EXPECT_FALSE(field.IsSetUp());
    PlaceItem(field, 0, 0); // a key may arrive after the identities were set
    rig.random.Push(0.9f);
    // Each round asks for one move left and two right, so moves that got through would add up to a
    // drift instead of cancelling out. The 40 rounds also ask for more falls than the field has
    // rows.
    for (int i = 0; i < 40; ++i) {
        field.MoveLeft();
        field.MoveRight();
        field.MoveRight();
        field.Rotate();
        if (field.TestBottom() == 0)
            field.FallStep();
        field.SetFlag();
        // The cue runs once for each cleared row, so its being called at all is already an error
        // here.
        EXPECT_EQ(field.ClearLine([] { FAIL() << "no row to clear"; }), 0);
        field.AddLine();
        field.SetStartLine(12);
    }
    EXPECT_EQ(field.ItemX, 0);
    EXPECT_EQ(field.ItemY, 0);
    EXPECT_EQ(field.ItemState, 0);
    EXPECT_EQ(field.LineCount, 0);
    EXPECT_EQ(field.Score, 0);
    // InitData sets this to 300, so 0 shows that none of the calls above set the field up on its
    // own.
    EXPECT_EQ(field.BaseInterval, 0);
    EXPECT_EQ(rig.random.Draws, 0);
    for (int row = Playfield::FirstRow; row <= Playfield::LastRow; ++row)
        for (int column = Playfield::FirstColumn; column <= Playfield::LastColumn; ++column)
            ASSERT_EQ(field.BoardData(row, column), 0) << row << "," << column;
    QImage white(210, 410, QImage::Format_RGB32);
    white.fill(QColor(255, 255, 255));
    EXPECT_EQ(rig.game.Image(), white);
    field.InitData();
    EXPECT_TRUE(field.IsSetUp());
}

// Counts the redraws of the field: each one paints the box of cell (1, 1) exactly once.
class CountingSurface : public ImageSurface {
public:
    CountingSurface() : ImageSurface(210, 410) {}
    // The box of cell (1, 1) is x and y from 5 to 23. Its outer rectangle is compared exactly, so
    // the inner rings of a block do not count as further redraws.
    void FillRect(int x1, int y1, int x2, int y2, Rgb colour) override {
        if (x1 == 5 && y1 == 5 && x2 == 23 && y2 == 23)
            ++Redraws;
        ImageSurface::FillRect(x1, y1, x2, y2, colour);
    }
    // Both kinds of call are watched because a cell's outer rectangle may be painted as a filled
    // box or as an outline.
    void OutlineRect(int x1, int y1, int x2, int y2, Rgb colour) override {
        if (x1 == 5 && y1 == 5 && x2 == 23 && y2 == 23)
            ++Redraws;
        ImageSurface::OutlineRect(x1, y1, x2, y2, colour);
    }
    int Redraws = 0;
};

// Row clearing whose cue breaks out after more rows than a field holds, so that a clear
// that never ends fails the test instead of hanging it; gives -1 then.
int ClearLineOrGiveUp(Playfield& field, const std::function<void()>& cue = {}) {
    // The cue is called for each cleared row, and a field has 20, so a count above 40 means that
    // the clearing has no end. An exception is the way out, because the cue itself returns nothing
    // that could stop ClearLine.
    int cues = 0;
    try {
        return field.ClearLine([&] {
            if (++cues > 40)
                throw cues;
            if (cue)
                cue();
        });
    } catch (int) {
        // -1 cannot be mistaken for a number of rows. The field is left in the middle of a clear,
        // so nothing more should be concluded from its grid.
        return -1;
    }
}

struct ClearCase {
    const char* name;
    Picture before, after; // bottom rows; everything above is empty
    int rows;
    int points;
};

TEST(EngineRowClearing, RemovesFullRowsFromTheBottomUp) {
    // Full rows that touch need care: when row 20 goes, the full row 19 drops into its place, so
    // row 20 has to be looked at again before moving up. One to four rows score 100 times their
    // square, such as 3 * 3 * 100 = 900, while five or more score 0 but still count as lines.
    const ClearCase cases[] = {
        {.name = "no full row",
         .before = {"#########.", ".#########"},
         .after = {"#########.", ".#########"},
         .rows = 0,
         .points = 0},
        {.name = "rows 19 and 20",
         .before = {"#.#.......", "##########", "##########"},
         .after = {"#.#......."},
         .rows = 2,
         .points = 400},
        {.name = "rows 17 and 19",
         .before = {"##########", "#.........", "##########", ".........#"},
         .after = {"#.........", ".........#"},
         .rows = 2,
         .points = 400},
        {.name = "one row under a hole",
         .before = {"###.######", "##########"},
         .after = {"###.######"},
         .rows = 1,
         .points = 100},
        {.name = "three rows",
         .before = {"##########", "##########", "#.#.#.#.#.", "##########"},
         .after = {"#.#.#.#.#."},
         .rows = 3,
         .points = 900},
        {.name = "four rows",
         .before = {"....#.....", "##########", "##########", "##########", "##########"},
         .after = {"....#....."},
         .rows = 4,
         .points = 1600},
        {.name = "five rows score nothing",
         .before = Picture(5, "##########"),
         .after = {},
         .rows = 5,
         .points = 0},
        {.name = "the whole field",
         .before = Picture(20, "##########"),
         .after = {},
         .rows = 20,
         .points = 0},
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Uses a field of its own on the counting surface instead of the Rig's, and takes only the
        // random source from the Rig.
        CountingSurface surface;
        Playfield field(rig.random, PlayfieldView{&surface, nullptr, {}});
        field.InitData();
        SetBoard(field, c.before);
        // Starting from 7 and 1000 shows that a clear adds to the counters and does not overwrite
        // them.
        field.LineCount = 7;
        field.Score = 1000;
        std::vector<int> redrawsAtCue;
        // Notes how many redraws had happened at each cue. For two rows the list must be 0, 1: the
        // first cue before any redraw, the second after the first row has dropped.
        const int rows = ClearLineOrGiveUp(field, [&] { redrawsAtCue.push_back(surface.Redraws); });
        EXPECT_EQ(rows, c.rows);
        Picture expected = EmptyField;
        for (std::size_t i = 0; i < c.after.size(); ++i)
            expected[20 - c.after.size() + i] = c.after[i];
        EXPECT_EQ(BoardPicture(field, 1), expected);
        EXPECT_EQ(field.LineCount, 7 + c.rows);
        EXPECT_EQ(field.Score, 1000 + c.points);
        EXPECT_EQ(PointsForRows(c.rows), c.points);
        // Each cue comes before its row drops, and each dropped row is redrawn once.
        std::vector<int> expectedCues;
        for (int i = 0; i < c.rows; ++i)
            expectedCues.push_back(i);
        EXPECT_EQ(redrawsAtCue, expectedCues);
        EXPECT_EQ(surface.Redraws, c.rows);
    }
}

TEST(EngineRowClearing, FullTopRowsEndAndLeaveAnEmptyTop) {
    Rig rig;
    // A full row 1 over a full row 2: both go, and the top refills with empty rows.
    Picture board = {"##########", "##########", "#........."};
    // Rows 4..20 each hold a single block, so none of them is full and the clear has to work its
    // way up to the top.
    board.resize(20, ".........#");
    SetBoard(rig.field, board);
    // Row 0 is border and all 1, so a top row filled from it would look full again and the clear
    // would not end. The helper turns that into -1. Both rows go in one call and so score 400, not
    // twice 100.
    EXPECT_EQ(ClearLineOrGiveUp(rig.field), 2);
    Picture expected = {"..........", "..........", "#........."};
    expected.resize(20, ".........#");
    EXPECT_EQ(BoardPicture(rig.field, 1), expected);
    EXPECT_EQ(rig.field.Score, 400);

    // Row 1 is never examined, so a full row 1 over a gapped row 2 stays.
    Rig top;
    SetBoard(top.field, Board({{1, "##########"}, {2, "#.#######."}}));
    // The gap in row 2 keeps that row from being cleared, and without a clear nothing moves row 1
    // down to where it would be looked at.
    EXPECT_EQ(top.field.ClearLine(), 0);
    EXPECT_EQ(BoardPicture(top.field, 1)[0], "##########");
}

TEST(EngineRowClearing, PointsTable) {
    const int points[] = {0, 100, 400, 900, 1600, 0, 0, 0};
    for (int rows = 0; rows < 8; ++rows)
        EXPECT_EQ(PointsForRows(rows), points[rows]) << rows;
    // A count below 0 must give 0 and not read in front of a table.
    EXPECT_EQ(PointsForRows(-1), 0);
}

TEST(EngineAddLine, PushesEveryRowUpAndKeepsTheItem) {
    Rig rig;
    Picture board = {"#.#.......", ".........."};
    // Fills up to 17 rows, so the three inserted next are rows 18..20 and the square just above
    // stands on the one in row 18.
    board.resize(17, "..........");
    board.insert(board.end(), {"..##......", "...#......", "##.#######"});
    SetBoard(rig.field, board);
    PlaceItem(rig.field, 6, 0, -2, 15); // columns 3..4, rows 16..17, just above the stack
    rig.field.LineCount = 3;
    rig.field.Score = 900;
    // The new row takes its cells from left to right, and the last number, 0.25, leaves the gap in
    // column 10.
    for (char c : std::string("#########."))
        rig.random.Push(c == '#' ? 0.75f : 0.25f);
    rig.field.DrawBack();
    rig.field.ShowItem();

    rig.field.AddLine();
    // The old row 1 is pushed out at the top and lost. The stack row from 18 is now in row 17,
    // where it meets the lower half of the square, shown as '%'.
    Picture expected = {".........."};
    expected.resize(15, "..........");
    expected.insert(expected.end(),
                    {"..@@......", "..%%......", "...#......", "##.#######", "#########."});
    EXPECT_EQ(BoardPicture(rig.field, 1, WithItem::Yes), expected);
    // One number for each of the ten cells, and none for a new item.
    EXPECT_EQ(rig.random.Draws, 10);
    EXPECT_EQ(rig.field.ItemX, -2);
    EXPECT_EQ(rig.field.ItemY, 15);
    EXPECT_EQ(rig.field.ItemData, ItemCellsOf(6, 0));
    // A garbage row is not a cleared one, so neither counter moves.
    EXPECT_EQ(rig.field.LineCount, 3);
    EXPECT_EQ(rig.field.Score, 900);
    // The item lies on the moved-up cells now, and locks where it is.
    EXPECT_EQ(rig.field.TestBottom(), 1);
    // Drawn over the cells it covers, in the block colour.
    for (int row : {16, 17})
        for (int column : {3, 4})
            EXPECT_EQ(rig.game.Pixel(20 * (column - 1) + 14, 20 * (row - 1) + 14), rig.fill);
    // The field was redrawn: old row 1 is gone from the screen too.
    EXPECT_EQ(rig.game.Pixel(14, 14), White);

    // A full garbage row stays until the next row clearing.
    for (int i = 0; i < 10; ++i)
        rig.random.Push(0.75f);
    rig.field.AddLine();
    // AddLine does not look for full rows, so this one waits until ClearLine is next called and
    // would then be counted with the rows that the player completes.
    EXPECT_EQ(BoardPicture(rig.field, 20), Picture{"##########"});
    EXPECT_EQ(rig.field.LineCount, 3);
}

} // namespace
