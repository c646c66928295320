#include "engine/ItemTable.h"

namespace {
// Every cell of every state lies in the four columns and four rows an item spawns in.
constexpr bool CellsInSpawnSquare() {
    for (const auto& shape : ItemTable)
        for (const auto& state : shape)
            for (const auto& cell : state)
                if (cell[0] < 4 || cell[0] > 7 || cell[1] < 1 || cell[1] > 4)
                    return false;
    return true;
}
static_assert(CellsInSpawnSquare());
} // namespace

void InitItemTable() {}

ItemCells ItemCellsOf(int shape, int state) {
    ItemCells cells{};
    // An identity outside the table reads as the empty cells of a game not yet set up.
    if (shape < 0 || shape >= ShapeCount || state < 0 || state >= StateCount)
        return cells;
    for (int k = 0; k < 4; ++k)
        cells[k] = {ItemTable[shape][state][k][0], ItemTable[shape][state][k][1]};
    return cells;
}
