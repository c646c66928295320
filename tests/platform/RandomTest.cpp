#include "ScriptedRandom.h"
#include "platform/RandomSource.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

TEST(PlatformRandom, IndexIsFloorOfRTimesNAndStaysInRange) {
    struct Case {
        float r;
        int n;
        int index;
    };
    const float belowOne = std::nextafter(1.0f, 0.0f);
    const Case cases[] = {
        {0.0f, 7, 0},
        {0.142f, 7, 0},
        {0.143f, 7, 1},
        {0.5f, 4, 2},
        {0.99f, 4, 3},
        {belowOne, 7, 6},
        {belowOne, 4, 3},
        // Numbers a generator should never give still land inside the range.
        {1.0f, 7, 6},
        {-0.5f, 7, 0},
        {std::numeric_limits<float>::quiet_NaN(), 7, 0},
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
