#pragma once

#include <cstdint>

// A colour as 0xRRGGBB.
using Rgb = std::uint32_t;

constexpr Rgb MakeRgb(int red, int green, int blue) {
    return (Rgb(red & 0xff) << 16) | (Rgb(green & 0xff) << 8) | Rgb(blue & 0xff);
}

constexpr Rgb White = MakeRgb(255, 255, 255);
constexpr Rgb Black = MakeRgb(0, 0, 0);

// A drawing surface with a persistent image. Rectangles include both corner points,
// outlines are one pixel wide, and whatever falls outside the surface is clipped.
class Surface {
public:
    virtual ~Surface() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void FillRect(int x1, int y1, int x2, int y2, Rgb colour) = 0;
    virtual void OutlineRect(int x1, int y1, int x2, int y2, Rgb colour) = 0;

    // The same for the rectangle (x1, y1)-(x2, y2) shrunk on every side by a number of rings,
    // as the nested rings of a block are drawn. A ring is one pixel here; a surface drawn at a
    // finer device resolution gives every ring one whole number of device pixels, so that
    // the rings of a block stay even where a pixel does not map to whole device pixels.
    virtual void FillInside(int x1, int y1, int x2, int y2, int rings, Rgb colour) {
        FillRect(x1 + rings, y1 + rings, x2 - rings, y2 - rings, colour);
    }
    virtual void OutlineInside(int x1, int y1, int x2, int y2, int rings, Rgb colour) {
        OutlineRect(x1 + rings, y1 + rings, x2 - rings, y2 - rings, colour);
    }
};
