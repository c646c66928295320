/*
 * Paints blocks, empty cells, the frame and the preview background straight onto a Surface and
 * keeps no state of its own.
 */
#include "engine/BlockDrawing.h"

#include "core/Palette.h"

void DrawBlock(Surface& surface, const CellBox& box, Rgb fill) {
    surface.OutlineRect(box.X1, box.Y1, box.X2, box.Y2, Black);
    surface.OutlineRect(box.X1 + 1, box.Y1 + 1, box.X2 - 1, box.Y2 - 1, PaletteColor(8));
    surface.OutlineRect(box.X1 + 2, box.Y1 + 2, box.X2 - 2, box.Y2 - 2, PaletteColor(7));
    // Three one-pixel rings leave 13 of the 19 pixels for the fill: a box from 5 to 23 is filled
    // from 8 to 20.
    surface.FillRect(box.X1 + 3, box.Y1 + 3, box.X2 - 3, box.Y2 - 3, fill);
}

void EraseCell(Surface& surface, const CellBox& box) {
    surface.OutlineRect(box.X1, box.Y1, box.X2, box.Y2, White);
    surface.FillRect(box.X1 + 1, box.Y1 + 1, box.X2 - 1, box.Y2 - 1, White);
}

void PaintEmptyCell(Surface& surface, const CellBox& box) {
    surface.FillRect(box.X1, box.Y1, box.X2, box.Y2, White);
}

void DrawPlayfieldFrame(Surface& surface) {
    const CellBox& f = PlayfieldFrame;
    // The fill covers the border pixels too, so the outline has to follow it.
    surface.FillRect(f.X1, f.Y1, f.X2, f.Y2, White);
    surface.OutlineRect(f.X1, f.Y1, f.X2, f.Y2, Black);
}

void WipePreview(Surface& surface) {
    surface.FillRect(PreviewWipe.X1, PreviewWipe.Y1, PreviewWipe.X2, PreviewWipe.Y2, White);
}
