/*
 * Looks a colour up in a fixed table built at compile time.
 */
#include "core/Palette.h"

#include <array>

Rgb PaletteColor(int index) {
    static constexpr std::array<Rgb, 16> colours = {
        MakeRgb(0, 0, 0),       MakeRgb(0, 0, 128),   MakeRgb(0, 128, 0),   MakeRgb(0, 128, 128),
        MakeRgb(128, 0, 0),     MakeRgb(128, 0, 128), MakeRgb(128, 128, 0), MakeRgb(192, 192, 192),
        MakeRgb(128, 128, 128), MakeRgb(0, 0, 255),   MakeRgb(0, 255, 0),   MakeRgb(0, 255, 255),
        MakeRgb(255, 0, 0),     MakeRgb(255, 0, 255), MakeRgb(255, 255, 0), MakeRgb(255, 255, 255),
    };
    // Tested while still signed: cast first, an index of -1 would become a huge std::size_t and
    // read far past the table.
    if (index < 0 || index >= static_cast<int>(colours.size()))
        return Black;
    return colours[static_cast<std::size_t>(index)];
}
