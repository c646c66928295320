#pragma once

#include "core/Palette.h"
#include "engine/ItemTable.h"
#include "engine/Playfield.h"
#include "platform/ImageSurface.h"
#include "support/ScriptedRandom.h"

#include <string>
#include <vector>

// Boards are pictures of the inner area, one string per row: '#' occupied, '.' empty. A
// picture of n rows stands for rows 21 - n .. 20, so it ends at the floor.
using Picture = std::vector<std::string>;

inline void SetInner(Playfield& field, const Picture& picture) {
    const int firstRow = Playfield::Rows + 1 - static_cast<int>(picture.size());
    for (int row = 1; row <= Playfield::Rows; ++row)
        for (int column = 1; column <= Playfield::Columns; ++column) {
            const int line = row - firstRow;
            const bool occupied = line >= 0 && picture[line][column - 1] == '#';
            field.SetBoardData(row, column, occupied ? 1 : 0);
        }
}

// Rows firstRow..20 as a picture; the falling item shows as '@', or '%' where it covers an
// occupied cell.
inline Picture InnerPicture(const Playfield& field, int firstRow, bool withItem = true) {
    Picture picture;
    for (int row = firstRow; row <= Playfield::Rows; ++row) {
        std::string line;
        for (int column = 1; column <= Playfield::Columns; ++column)
            line += field.BoardData(row, column) == 1 ? '#' : '.';
        picture.push_back(line);
    }
    if (withItem)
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

inline void PlaceItem(Playfield& field, int type, int state, int x = 0, int y = 0) {
    field.ItemType = static_cast<std::int16_t>(type);
    field.ItemState = static_cast<std::int16_t>(state);
    field.ItemX = static_cast<std::int16_t>(x);
    field.ItemY = static_cast<std::int16_t>(y);
    field.GetItemData();
}

// One playfield with its two surfaces, the single-player sizes, and a fill colour that a
// test may change between blocks.
struct Rig {
    explicit Rig(bool setUp = true) {
        InitItemTable();
        if (setUp)
            field.InitData();
    }

    ScriptedRandom random;
    ImageSurface game{210, 410};
    ImageSurface next{111, 111};
    Rgb fill = PaletteColor(9);
    Playfield field{random, PlayfieldView{&game, &next, [this] { return fill; }}};
};
