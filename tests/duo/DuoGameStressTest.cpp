// Any sequence of starts, ticks of either player, presses and releases, under every attack
// rule, keeps both fields sound and never leaves a running timer that cannot tick.
#include "duo/DuoRig.h"
#include "support/FieldChecks.h"

#include "engine/KeyCodes.h"

#include <gtest/gtest.h>

#include <random>

// Drives one match through 60000 random events from a fixed seed and checks both players after
// each event. Ticks and keys may come before the first start, and a start may cut into a running
// match. The closing counts prove that the run really restarted and lost matches.
TEST(DuoGameStress, RandomEventsKeepTheMatchSound) {
    DuoRig rig;
    std::mt19937 generator(20261222);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const int keys[] = {KeyCode::Left, KeyCode::Right, KeyCode::Down, KeyCode::Enter, KeyCode::V,
                        KeyCode::N,    KeyCode::B,     KeyCode::Q,    KeyCode::Space};
    const std::int16_t scores[] = {300, 500, 800, 1200, 1700, 2300, 3000, 3800};
    int starts = 0;
    for (int step = 0; step < 60000; ++step) {
        for (int k = 0; k < 16; ++k)
            rig.random.Push(unit(generator));
        const unsigned event = generator() % 100;
        const int key = keys[generator() % std::size(keys)];
        // Of 100 values, 0 starts a match, 1 to 59 tick, 60 to 84 press and 85 to 99 release, so
        // about 600 starts are expected.
        if (event < 1) {
            rig.settings.AddLineBasis = static_cast<ModBlock::AttackBasis>(1 + generator() % 2);
            rig.settings.AddLineLines = static_cast<int>(1 + generator() % 8);
            rig.settings.AddLineScore = scores[generator() % std::size(scores)];
            rig.game.Start(rig.settings);
            ++starts;
        } else if (event < 60) {
            rig.game.Tick(1 + static_cast<int>(generator() % 2));
        } else if (event < 85) {
            rig.game.KeyDown(key);
        } else {
            // The key is drawn afresh, so a release may have no matching press.
            rig.game.KeyUp(key);
        }
        for (int player : {1, 2}) {
            ASSERT_TRUE(FieldIsSound(rig.game.Field(player)))
                << "player " << player << ", step " << step;
            if (rig.Timer(player).Enabled()) {
                ASSERT_GT(rig.Timer(player).Interval(), 0) << "step " << step;
            }
        }
        // No check here reads the log, so emptying it only bounds its growth.
        if (step % 1000 == 0)
            rig.log.clear();
    }
    EXPECT_GT(starts, 100);
    EXPECT_GT(rig.window.Losers.size(), 20u) << "matches were lost, too";
}
