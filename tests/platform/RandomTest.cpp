/*
 * Checks that the clock-seeded generator stays in its range, spreads evenly and changes its
 * sequence on reseeding.
 */
#include "platform/ClockRandom.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

TEST(PlatformRandom, ClockRandomIsUniformInZeroToOne) {
    ClockRandom random;
    std::array<int, 7> counts{};
    const int draws = 70000;
    for (int i = 0; i < draws; ++i) {
        const float r = random.Next();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        ++counts[std::size_t(RandomIndex(random, 7))];
    }
    for (const int count : counts) {
        // Each of the 7 bins expects 10000 draws. The margin of 1000 is over ten standard
        // deviations, so chance hardly fails it.
        EXPECT_GT(count, draws / 7 * 9 / 10);
        EXPECT_LT(count, draws / 7 * 11 / 10);
    }
}

TEST(PlatformRandom, ReseedingFromTheClockGivesANewSequence) {
    ClockRandom a;
    ClockRandom b;
    b.Reseed();
    bool differ = false;
    for (int i = 0; i < 8 && !differ; ++i)
        differ = a.Next() != b.Next();
    EXPECT_TRUE(differ);
}
