#include "engine/ItemTable.h"

std::int16_t ItemTable[ShapeCount][StateCount][4][2] = {};

void InitItemTable() {
    // (column, row) of cells 0..3, for states 0..3 of each shape.
    static constexpr std::int16_t table[ShapeCount][StateCount][4][2] = {
        {{{4, 1}, {5, 1}, {6, 1}, {7, 1}},
         {{5, 1}, {5, 2}, {5, 3}, {5, 4}},
         {{4, 1}, {5, 1}, {6, 1}, {7, 1}},
         {{5, 1}, {5, 2}, {5, 3}, {5, 4}}},
        {{{4, 2}, {5, 1}, {5, 2}, {6, 2}},
         {{5, 1}, {5, 2}, {5, 3}, {6, 2}},
         {{4, 1}, {5, 1}, {5, 2}, {6, 1}},
         {{4, 2}, {5, 1}, {5, 2}, {5, 3}}},
        {{{4, 2}, {5, 2}, {6, 1}, {6, 2}},
         {{5, 1}, {5, 2}, {5, 3}, {6, 3}},
         {{4, 1}, {4, 2}, {5, 1}, {6, 1}},
         {{5, 1}, {6, 1}, {6, 2}, {6, 3}}},
        {{{4, 1}, {4, 2}, {5, 2}, {6, 2}},
         {{5, 1}, {5, 2}, {5, 3}, {6, 1}},
         {{4, 1}, {5, 1}, {6, 1}, {6, 2}},
         {{5, 3}, {6, 1}, {6, 2}, {6, 3}}},
        {{{5, 2}, {5, 3}, {6, 1}, {6, 2}},
         {{4, 1}, {5, 1}, {5, 2}, {6, 2}},
         {{5, 2}, {5, 3}, {6, 1}, {6, 2}},
         {{4, 1}, {5, 1}, {5, 2}, {6, 2}}},
        {{{5, 1}, {5, 2}, {6, 2}, {6, 3}},
         {{4, 2}, {5, 1}, {5, 2}, {6, 1}},
         {{5, 1}, {5, 2}, {6, 2}, {6, 3}},
         {{4, 2}, {5, 1}, {5, 2}, {6, 1}}},
        {{{5, 1}, {5, 2}, {6, 1}, {6, 2}},
         {{5, 1}, {5, 2}, {6, 1}, {6, 2}},
         {{5, 1}, {5, 2}, {6, 1}, {6, 2}},
         {{5, 1}, {5, 2}, {6, 1}, {6, 2}}},
    };
    for (int shape = 0; shape < ShapeCount; ++shape)
        for (int state = 0; state < StateCount; ++state)
            for (int cell = 0; cell < 4; ++cell)
                for (int coordinate = 0; coordinate < 2; ++coordinate)
                    ItemTable[shape][state][cell][coordinate] =
                        table[shape][state][cell][coordinate];
}

ItemCells ItemCellsOf(int shape, int state) {
    ItemCells cells{};
    // An identity outside the table reads as the empty cells of a game not yet set up.
    if (shape < 0 || shape >= ShapeCount || state < 0 || state >= StateCount)
        return cells;
    for (int k = 0; k < 4; ++k)
        cells[k] = {ItemTable[shape][state][k][0], ItemTable[shape][state][k][1]};
    return cells;
}
