/*
 * Checks three unrelated parts of the core: turning a random number into an index, looking up a
 * palette colour, and choosing the path of a data file. The random test feeds scripted numbers, so
 * each result can be worked out by hand. The data file test uses a real temporary folder and
 * changes the working directory and the installed folder, both process-wide, so it resets them at
 * its end.
 */
#include "core/GameFiles.h"
#include "core/Palette.h"
#include "core/RandomSource.h"
#include "support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

TEST(CoreRandom, IndexIsFloorOfRTimesNAndStaysInRange) {
    struct Case {
        float r;
        int n;
        int index;
    };
    const float belowOne = std::nextafter(1.0f, 0.0f);
    // The pair around 1/7 pins the floor: 0.142 * 7 = 0.994 gives 0, and 0.143 * 7 = 1.001 gives
    // 1.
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
        // One draw per index, even for a bad number, keeps a script in step with the calls that
        // use it.
        EXPECT_EQ(random.Draws, 1);
    }
    // RandomFor is the way back: its number must give the same index again.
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
    // The indexes just outside 0 to 15 give black.
    EXPECT_EQ(PaletteColor(-1), Black);
    EXPECT_EQ(PaletteColor(16), Black);
}

// A data file is read from the working folder when it has an entry of that name, and from the
// installed folder only when one is named and the working folder has none.
TEST(CoreGameFiles, ADataFileComesFromTheGameFolderElseTheInstallation) {
    namespace fs = std::filesystem;
    // mkdtemp writes the chosen name over the Xs, so this must be a writable array, read only
    // after the call.
    char pattern[] = "/tmp/core-game-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    const fs::path old = fs::current_path();
    fs::create_directory(root / "game");
    fs::current_path(root / "game");
    std::ofstream(root / "game" / "help.txt") << "own";
    fs::create_directory(root / "game" / "blockchm.wav");
    fs::create_symlink(root / "gone.wav", root / "game" / "blockjy.wav");

    struct Case {
        const char* name;
        std::string installed;
        std::string expected;
    };
    // This folder is never created: the installed path is put together without checking that the
    // file exists.
    const std::string installed = (root / "installed").string();
    const Case cases[] = {
        {"help.txt", "", "help.txt"},
        {"blockggl.wav", "", "blockggl.wav"},
        {"help.txt", installed, "help.txt"},
        // Whatever the player's entry is, it is the player's.
        {"blockchm.wav", installed, "blockchm.wav"},
        {"blockggl.wav", installed, installed + "/blockggl.wav"},
        // A link to nothing is no file.
        {"blockjy.wav", installed, installed + "/blockjy.wav"},
    };
    for (const Case& c : cases) {
        // The setting outlasts the call, so it is made anew for each case and cleared after the
        // loop.
        GameFiles::SetInstalledDataFolder(c.installed);
        EXPECT_EQ(GameFiles::DataFilePath(c.name), c.expected)
            << c.name << " installed in '" << c.installed << "'";
    }
    GameFiles::SetInstalledDataFolder({});
    // Steps out of the tree before it is removed.
    fs::current_path(old);
    fs::remove_all(root);
}
