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
// quarter turn clockwise of state s. Data known when the program is built, so nothing can
// read it before it is filled or change it afterwards.
inline constexpr std::int16_t ItemTable[ShapeCount][StateCount][4][2] = {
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

// The start-up step of the shape table, kept in the start-up order. It does nothing: the table
// is fixed when the program is built, and its shape is checked there.
void InitItemTable();

// The cells of one identity, read from the table.
ItemCells ItemCellsOf(int shape, int state);
