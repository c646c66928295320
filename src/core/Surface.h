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
};
