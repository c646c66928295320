#include "core/Palette.h"
#include "core/RandomSource.h"
#include "support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST(CoreRandom, IndexIsFloorOfRTimesNAndStaysInRange) {
    struct Case {
        float r;
        int n;
        int index;
    };
    const float belowOne = std::nextafter(1.0f, 0.0f);
    const Case cases[] = {
        {.r = 0.0f, .n = 7, .index = 0},
        {.r = 0.142f, .n = 7, .index = 0},
        {.r = 0.143f, .n = 7, .index = 1},
        {.r = 0.5f, .n = 4, .index = 2},
        {.r = 0.99f, .n = 4, .index = 3},
        {.r = belowOne, .n = 7, .index = 6},
        {.r = belowOne, .n = 4, .index = 3},
        // Numbers a generator should never give still land inside the range.
        {.r = 1.0f, .n = 7, .index = 6},
        {.r = -0.5f, .n = 7, .index = 0},
        {.r = std::numeric_limits<float>::quiet_NaN(), .n = 7, .index = 0},
    };
    for (const Case& c : cases) {
        ScriptedRandom random({c.r});
        EXPECT_EQ(RandomIndex(random, c.n), c.index) << "r " << c.r << " n " << c.n;
        EXPECT_EQ(random.Draws, 1);
    }
    for (int i = 0; i < 7; ++i) {
        ScriptedRandom random({RandomFor(i, 7)});
        EXPECT_EQ(RandomIndex(random, 7), i);
    }
}

TEST(CorePalette, SixteenColours) {
    const std::vector<Rgb> expected = {
        MakeRgb(0, 0, 0),       MakeRgb(0, 0, 128),   MakeRgb(0, 128, 0),   MakeRgb(0, 128, 128),
        MakeRgb(128, 0, 0),     MakeRgb(128, 0, 128), MakeRgb(128, 128, 0), MakeRgb(192, 192, 192),
        MakeRgb(128, 128, 128), MakeRgb(0, 0, 255),   MakeRgb(0, 255, 0),   MakeRgb(0, 255, 255),
        MakeRgb(255, 0, 0),     MakeRgb(255, 0, 255), MakeRgb(255, 255, 0), MakeRgb(255, 255, 255),
    };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(PaletteColor(i), expected[std::size_t(i)]) << "index " << i;
    EXPECT_EQ(PaletteColor(-1), Black);
    EXPECT_EQ(PaletteColor(16), Black);
}
