/*
 * Keeps one player's grid, falling item and next item, and paints changes as they happen. A
 * falling item is not in the grid: it is four table cells plus the offsets ItemX and ItemY, and
 * SetFlag writes it in when it locks. Moves test the grid first, then erase, shift and draw.
 * InitData has to run before play, because moves, locking and row changes do nothing until it has
 * set m_setUp.
 */
#include "engine/Playfield.h"

#include "core/Palette.h"
#include "core/RandomSource.h"
#include "engine/BlockDrawing.h"

#include <algorithm>
#include <utility>

namespace {

bool InGrid(int row, int column) {
    return row >= Playfield::FirstRow && row <= Playfield::LastRow &&
           column >= Playfield::FirstColumn && column <= Playfield::LastColumn;
}

} // namespace

Playfield::Playfield(RandomSource& random, PlayfieldView view)
    : m_random(random), m_view(std::move(view)) {}

// Anything outside the grid reads as occupied, so collision tests need no bounds checks of their
// own.
std::int16_t Playfield::BoardData(int row, int column) const {
    if (!InGrid(row, column))
        return 1;
    return m_board[row - FirstRow][column - FirstColumn];
}

void Playfield::SetBoardData(int row, int column, std::int16_t value) {
    if (!InGrid(row, column))
        return;
    // A cell only ever holds empty or occupied.
    m_board[row - FirstRow][column - FirstColumn] = value != 0 ? 1 : 0;
}

void Playfield::InitData() {
    BaseInterval = 300;
    ItemX = 0;
    ItemY = 0;
    LineCount = 0;
    Score = 0;
    // The whole grid is filled and then the inner area emptied, which leaves an occupied border to
    // serve as walls and floor.
    for (int row = FirstRow; row <= LastRow; ++row)
        for (int column = FirstColumn; column <= LastColumn; ++column)
            SetBoardData(row, column, 1);
    for (int row = 1; row <= Rows; ++row)
        for (int column = 1; column <= Columns; ++column)
            SetBoardData(row, column, 0);
    m_setUp = true;
}

void Playfield::GetItemData() {
    ItemData = ItemCellsOf(ItemType, ItemState);
}

void Playfield::GetNextItemData() {
    NextItemData = ItemCellsOf(NextItemType, NextItemState);
}

bool Playfield::CellsFree(int columnShift, int rowShift) const {
    for (const ItemCell& cell : ItemData)
        if (BoardData(cell.Row + ItemY + rowShift, cell.Column + ItemX + columnShift) != 0)
            return false;
    return true;
}

void Playfield::MoveLeft() {
    if (!m_setUp || !CellsFree(-1, 0))
        return;
    // ClearItem works from the current offsets, so the item must be erased before ItemX changes.
    ClearItem();
    ItemX = static_cast<std::int16_t>(ItemX - 1);
    ShowItem();
}

void Playfield::MoveRight() {
    if (!m_setUp || !CellsFree(1, 0))
        return;
    ClearItem();
    ItemX = static_cast<std::int16_t>(ItemX + 1);
    ShowItem();
}

std::int16_t Playfield::TestRotate() const {
    return CellsFree(0, 0) ? 1 : 0;
}

void Playfield::Rotate() {
    if (!m_setUp)
        return;
    ClearItem();
    ItemState = static_cast<std::int16_t>(ItemState + 1);
    if (ItemState == 4)
        ItemState = 0;
    GetItemData();
    // Nudges X0, X0 + 1, X0 + 2, X0 - 1, X0 - 2: the steps between the five tries.
    static constexpr int steps[] = {+1, +1, -3, -1};
    bool passed = TestRotate() == 1;
    for (int i = 0; i < 4 && !passed; ++i) {
        ItemX = static_cast<std::int16_t>(ItemX + steps[i]);
        passed = TestRotate() == 1;
    }
    // After five failed tries ItemX stands at X0 - 2, so adding 2 restores it. The state steps
    // back too: a turn from 3 had wrapped to 0, which goes to -1 and then to 3.
    if (!passed) {
        ItemX = static_cast<std::int16_t>(ItemX + 2);
        ItemState = static_cast<std::int16_t>(ItemState - 1);
        if (ItemState == -1)
            ItemState = 3;
        GetItemData();
    }
    ShowItem();
}

std::int16_t Playfield::TestBottom() const {
    // A field not yet set up has no floor; its ticks must idle rather than lock.
    if (!m_setUp)
        return 0;
    return CellsFree(0, 1) ? 0 : 1;
}

void Playfield::FallStep() {
    // Callers test first; the extra test keeps a stray step from leaving the field.
    if (!m_setUp || TestBottom() == 1)
        return;
    ClearItem();
    ItemY = static_cast<std::int16_t>(ItemY + 1);
    ShowItem();
}

void Playfield::SetFlag() {
    if (!m_setUp)
        return;
    for (const ItemCell& cell : ItemData) {
        const int row = cell.Row + ItemY, column = cell.Column + ItemX;
        // Only the inner area is ever locked into; the border stays as InitData left it.
        if (row >= 1 && row <= Rows && column >= 1 && column <= Columns)
            SetBoardData(row, column, 1);
    }
}

// Gives 1 when a cell of the item has an empty cell right below it. It makes sense only after
// SetFlag: before that the item's own cells read as empty, and an upright item would find a gap
// beneath its own upper cells.
std::int16_t Playfield::TestBad() const {
    for (const ItemCell& cell : ItemData)
        if (BoardData(cell.Row + ItemY + 1, cell.Column + ItemX) == 0)
            return 1;
    return 0;
}

void Playfield::SetStartLine(int startLine) {
    if (!m_setUp)
        return;
    // Never more rows than the field has, so the border row 0 is never filled.
    const int lastRow = Rows + 1 - std::clamp(startLine, 0, Rows);
    // A startLine of 3 makes lastRow equal to Rows - 2, so three rows are filled; 0 makes it Rows
    // + 1 and the loop never runs.
    for (int row = Rows; row >= lastRow; --row)
        for (int column = 1; column <= Columns; ++column)
            SetBoardData(row, column, RandomIndex(m_random, 2));
}

bool Playfield::RowFull(int row) const {
    for (int column = 1; column <= Columns; ++column)
        if (BoardData(row, column) == 0)
            return false;
    return true;
}

int Playfield::ClearLine(const std::function<void()>& onFullRow) {
    if (!m_setUp)
        return 0;
    int count = 0;
    for (int i = Rows; i >= 2; --i) {
        if (!RowFull(i))
            continue;
        // Called once for each full row, before the rows shift and LineCount grows.
        if (onFullRow)
            onFullRow();
        // Copying runs from the bottom up, so each row is read before it is overwritten.
        for (int k = i - 1; k >= 1; --k)
            for (int column = 1; column <= Columns; ++column)
                SetBoardData(k + 1, column, BoardData(k, column));
        // An empty row enters at the top, so a full row 1 cannot refill row 2 for ever.
        for (int column = 1; column <= Columns; ++column)
            SetBoardData(1, column, 0);
        DrawBack();
        // Row i now holds what was above it, so the step back makes the loop test it again. With
        // rows 5 and 6 full, row 6 is cleared twice and count ends at 2.
        ++i;
        ++LineCount;
        ++count;
    }
    // Points depend on all the rows of one call together, so they are added once, after the loop.
    Score += PointsForRows(count);
    return count;
}

void Playfield::AddLine() {
    if (!m_setUp)
        return;
    // Copying runs from the top down, so each row is read before it is overwritten; the old row 1
    // is lost.
    for (int i = 2; i <= Rows; ++i)
        for (int column = 1; column <= Columns; ++column)
            SetBoardData(i - 1, column, BoardData(i, column));
    for (int column = 1; column <= Columns; ++column)
        SetBoardData(Rows, column, RandomIndex(m_random, 2));
    DrawBack();
    // DrawBack paints from the grid, which does not hold the falling item, so the item is drawn
    // again on top.
    ShowItem();
}

// The next item is taken over before new draws replace it. Only the data changes here; the caller
// draws both items afterwards.
void Playfield::TakeNextItem() {
    ItemX = 0;
    ItemY = 0;
    ItemType = NextItemType;
    ItemState = NextItemState;
    NextItemType = RandomIndex(m_random, ShapeCount);
    NextItemState = RandomIndex(m_random, StateCount);
    GetItemData();
    GetNextItemData();
}

Rgb Playfield::NextFillColor() const {
    // Without a colour source, blocks take the default block colour.
    return m_view.FillColor ? m_view.FillColor() : PaletteColor(9);
}

void Playfield::ShowItem() {
    if (!m_view.GameArea)
        return;
    // The colour is asked for anew for each cell, so a source whose answer varies can give one
    // item several colours.
    for (const ItemCell& cell : ItemData)
        DrawBlock(*m_view.GameArea, FieldCellBox(cell.Column + ItemX, cell.Row + ItemY),
                  NextFillColor());
}

void Playfield::ClearItem() {
    if (!m_view.GameArea)
        return;
    for (const ItemCell& cell : ItemData)
        EraseCell(*m_view.GameArea, FieldCellBox(cell.Column + ItemX, cell.Row + ItemY));
}

void Playfield::ShowNextItem() {
    if (!m_view.NextArea)
        return;
    // The old preview is not erased cell by cell, so without the wipe its blocks would show beside
    // the new ones.
    WipePreview(*m_view.NextArea);
    for (const ItemCell& cell : NextItemData)
        DrawBlock(*m_view.NextArea, PreviewCellBox(cell.Column, cell.Row), NextFillColor());
}

void Playfield::DrawBack() {
    if (!m_view.GameArea)
        return;
    Surface& surface = *m_view.GameArea;
    // Empty cells are painted as well, which removes blocks left on the surface by rows that have
    // moved.
    for (int row = 1; row <= Rows; ++row)
        for (int column = 1; column <= Columns; ++column) {
            const CellBox box = FieldCellBox(column, row);
            if (BoardData(row, column) == 1)
                DrawBlock(surface, box, NextFillColor());
            else
                PaintEmptyCell(surface, box);
        }
}

void Playfield::DrawFrame() {
    if (m_view.GameArea)
        DrawPlayfieldFrame(*m_view.GameArea);
}

// Pays 100 times the square of the rows: four at once earn 1600, four singles 400. Other counts, 0
// included, earn nothing.
int PointsForRows(int rows) {
    switch (rows) {
    case 1:
        return 100;
    case 2:
        return 400;
    case 3:
        return 900;
    case 4:
        return 1600;
    default:
        return 0;
    }
}
