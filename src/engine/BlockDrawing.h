#pragma once

#include "core/Surface.h"

// Pixel boxes of the cells and the blocks painted into them. A cell box is 19 x 19 pixels,
// both corners included, and boxes repeat every 20 pixels, so one pixel stays free between
// neighbours.
struct CellBox {
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool operator==(const CellBox&) const = default;
};

constexpr int CellPitch = 20;
constexpr int CellSpan = 18;

// The box of playfield cell (column, row); column 1 and row 1 start at pixel 5.
constexpr CellBox FieldCellBox(int column, int row) {
    const int x1 = CellPitch * (column - 1) + 5;
    const int y1 = CellPitch * (row - 1) + 5;
    return {x1, y1, x1 + CellSpan, y1 + CellSpan};
}

// The box of a shape-table cell in the preview: column 4 starts at x 10, row 1 at y 20.
constexpr CellBox PreviewCellBox(int column, int row) {
    const int x1 = CellPitch * (column - 4) + 10;
    const int y1 = CellPitch * (row - 1) + 20;
    return {x1, y1, x1 + CellSpan, y1 + CellSpan};
}

// The square that every new preview wipes first, and the playfield frame.
constexpr CellBox PreviewWipe{0, 0, 110, 110};
constexpr CellBox PlayfieldFrame{3, 3, 205, 405};

// A block: black border, dark grey ring, light grey ring, then the fill.
void DrawBlock(Surface& surface, const CellBox& box, Rgb fill);
// Paints the whole box white, border first.
void EraseCell(Surface& surface, const CellBox& box);
// Paints the whole box white in one fill, as the field redraw does for an empty cell.
void PaintEmptyCell(Surface& surface, const CellBox& box);
// White inside, black outline; wipes whatever the last game left.
void DrawPlayfieldFrame(Surface& surface);
// The whole preview square white.
void WipePreview(Surface& surface);
