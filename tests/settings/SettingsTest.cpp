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
    ModBlock::AddLineBasis = 2;
    ModBlock::AddLineLines = 8;
    ModBlock::AddLineScore = 3800;
    ModBlock::SetDefaultSettings();
    ExpectDefaults("after SetDefaultSettings");
}
