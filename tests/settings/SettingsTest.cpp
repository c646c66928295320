#include "settings/ModBlock.h"

#include <gtest/gtest.h>

namespace {
void ExpectDefaults(const char* when) {
    EXPECT_EQ(ModBlock::Speed, 0) << when;
    EXPECT_EQ(ModBlock::StartLine, 0) << when;
    EXPECT_EQ(ModBlock::BlockColor, 9) << when;
    EXPECT_EQ(ModBlock::PlayerCount, 1) << when;
    EXPECT_EQ(ModBlock::AddLineBasis, 1) << when;
    EXPECT_EQ(ModBlock::AddLineLines, 4) << when;
    EXPECT_EQ(ModBlock::AddLineScore, 800) << when;
}
} // namespace

TEST(SettingsDefaults, EveryRunStartsWithTheDefaults) {
    ExpectDefaults("before any window loads");

    // Whatever a previous game or the options dialog left, the defaults replace all of it.
    ModBlock::Speed = 12;
    ModBlock::StartLine = 7;
    ModBlock::BlockColor = 3;
    ModBlock::PlayerCount = 2;
    ModBlock::AddLineBasis = ModBlock::StandScore;
    ModBlock::AddLineLines = 8;
    ModBlock::AddLineScore = 3800;
    ModBlock::SetDefaultSettings();
    ExpectDefaults("after SetDefaultSettings");
}

// The attack basis names the values the setting has always stored, in 16 bits.
TEST(SettingsDefaults, AttackBasisHoldsTheStoredValues) {
    EXPECT_EQ(ModBlock::StandLine, 1);
    EXPECT_EQ(ModBlock::StandScore, 2);
    EXPECT_EQ(sizeof(ModBlock::AddLineBasis), 2u);
}
