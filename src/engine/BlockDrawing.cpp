#include "engine/BlockDrawing.h"

#include "core/Palette.h"

void DrawBlock(Surface& surface, const CellBox& box, Rgb fill) {
    // Each ring is drawn as the box shrunk by whole rings, not by pixels, so that a surface
    // at a finer resolution keeps the four sides of every ring one width.
    surface.OutlineInside(box.X1, box.Y1, box.X2, box.Y2, 0, Black);
    surface.OutlineInside(box.X1, box.Y1, box.X2, box.Y2, 1, PaletteColor(8));
    surface.OutlineInside(box.X1, box.Y1, box.X2, box.Y2, 2, PaletteColor(7));
    surface.FillInside(box.X1, box.Y1, box.X2, box.Y2, 3, fill);
}

void EraseCell(Surface& surface, const CellBox& box) {
    surface.OutlineInside(box.X1, box.Y1, box.X2, box.Y2, 0, White);
    surface.FillInside(box.X1, box.Y1, box.X2, box.Y2, 1, White);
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
