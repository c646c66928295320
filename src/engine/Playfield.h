#pragma once

#include "core/Surface.h"
#include "engine/ItemTable.h"

#include <cstdint>
#include <functional>

class RandomSource;

// Where one playfield is drawn: its field and preview surfaces, and the fill colour of its
// blocks, asked for at every block so that a colour change shows on the next block drawn.
struct PlayfieldView {
    Surface* GameArea = nullptr;
    Surface* NextArea = nullptr;
    std::function<Rgb()> FillColor;
};

// The state of one player: the walled grid, the falling and the next item and the counters,
// with the rules for shifting, turning, falling, locking, clearing rows and garbage rows.
// Every change of the falling item is drawn as: erase at the old place, change, draw anew.
class Playfield {
public:
    static constexpr int FirstRow = 0, LastRow = 25;
    static constexpr int FirstColumn = -2, LastColumn = 15;
    static constexpr int Rows = 20, Columns = 10; // the visible field, from (1, 1)

    Playfield(RandomSource& random, PlayfieldView view);

    // The grid; anything outside rows 0..25 and columns -2..15 reads as occupied, and
    // writes there are ignored. A written cell holds 1 for any value but 0.
    std::int16_t BoardData(int row, int column) const;
    void SetBoardData(int row, int column, std::int16_t value);

    // True once InitData has run: before that, moves, turns, falls, locks, start rows, row
    // clearing and garbage rows do nothing, and TestBottom gives 0 so that ticks idle.
    bool IsSetUp() const { return m_setUp; }

    void InitData();
    void GetItemData();
    void GetNextItemData();
    void MoveLeft();
    void MoveRight();
    std::int16_t TestRotate() const;
    void Rotate();
    std::int16_t TestBottom() const;
    void FallStep();
    void SetFlag();
    std::int16_t TestBad() const;
    void SetStartLine(int startLine);

    // Removes every full row from the bottom up. onFullRow runs for each one before the
    // rows above it drop. Adds LineCount and the points; returns how many rows went.
    int ClearLine(const std::function<void()>& onFullRow = {});
    // Pushes one random garbage row in from below.
    void AddLine();
    // The next item becomes the falling item, a new next item is drawn at random, and the
    // cells of both are read from the table. Draws nothing.
    void TakeNextItem();

    void ShowItem();
    void ClearItem();
    void ShowNextItem();
    void DrawBack();
    void DrawFrame();

    std::int16_t ItemType = 0, ItemState = 0;
    std::int16_t ItemX = 0, ItemY = 0;
    ItemCells ItemData{};
    std::int16_t NextItemType = 0, NextItemState = 0;
    ItemCells NextItemData{};
    std::int32_t LineCount = 0;
    std::int32_t Score = 0;
    std::int16_t BaseInterval = 0;

private:
    // True when every cell of the item, moved by the given shift, lies on an empty cell.
    bool CellsFree(int columnShift, int rowShift) const;
    bool RowFull(int row) const;
    Rgb NextFillColor() const;

    RandomSource& m_random;
    PlayfieldView m_view;
    bool m_setUp = false;
    std::int16_t m_board[LastRow - FirstRow + 1][LastColumn - FirstColumn + 1] = {};
};

// Points for the rows removed by one lock: 100, 400, 900, 1600, else 0.
int PointsForRows(int rows);
