#pragma once

#include "engine/Playfield.h"
#include "support/Picture.h"

#include <cstdint>
#include <string>

// A board is a picture of the inner area of a field: '#' occupied, '.' empty. A picture of
// n rows stands for rows 21 - n .. 20, so it ends at the floor.

// Writes the board into the field; every row above the picture is emptied.
inline void SetBoard(Playfield& field, const Picture& board) {
    const int firstRow = Playfield::Rows + 1 - static_cast<int>(board.size());
    for (int row = 1; row <= Playfield::Rows; ++row)
        for (int column = 1; column <= Playfield::Columns; ++column) {
            const int line = row - firstRow;
            const bool occupied = line >= 0 && board[line][column - 1] == '#';
            field.SetBoardData(row, column, occupied ? 1 : 0);
        }
}

// What the falling item adds to a picture of the field.
enum class WithItem { No, Yes };

// Rows firstRow..20 as a picture; with the item, its cells show as '@', or '%' where one
// covers an occupied cell.
inline Picture BoardPicture(const Playfield& field, int firstRow, WithItem item = WithItem::No) {
    Picture picture;
    for (int row = firstRow; row <= Playfield::Rows; ++row) {
        std::string line;
        for (int column = 1; column <= Playfield::Columns; ++column)
            line += field.BoardData(row, column) == 1 ? '#' : '.';
        picture.push_back(line);
    }
    if (item == WithItem::Yes)
        for (const ItemCell& cell : field.ItemData) {
            const int row = cell.Row + field.ItemY, column = cell.Column + field.ItemX;
            if (row >= firstRow && row <= Playfield::Rows && column >= 1 &&
                column <= Playfield::Columns) {
                char& c = picture[row - firstRow][column - 1];
                c = c == '#' ? '%' : '@';
            }
        }
    return picture;
}

// Makes the falling item the given identity at the given offsets, without drawing it.
inline void PlaceItem(Playfield& field, int type, int state, int x = 0, int y = 0) {
    field.ItemType = static_cast<std::int16_t>(type);
    field.ItemState = static_cast<std::int16_t>(state);
    field.ItemX = static_cast<std::int16_t>(x);
    field.ItemY = static_cast<std::int16_t>(y);
    field.GetItemData();
}
