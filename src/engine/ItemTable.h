#pragma once

#include <array>
#include <cstdint>

// One cell of an item, in playfield coordinates.
struct ItemCell {
    std::int16_t Column = 0;
    std::int16_t Row = 0;
    bool operator==(const ItemCell&) const = default;
};

using ItemCells = std::array<ItemCell, 4>;

constexpr int ShapeCount = 7;
constexpr int StateCount = 4;

// The seven shapes in four states each, as absolute cells of an item standing at offsets
// 0: shape, state, cell, then 0 for the column and 1 for the row. State s + 1 is a
// quarter turn clockwise of state s.
extern std::int16_t ItemTable[ShapeCount][StateCount][4][2];

// Fills ItemTable; called once at start-up, before any game.
void InitItemTable();

// The cells of one identity, read from the table.
ItemCells ItemCellsOf(int shape, int state);
