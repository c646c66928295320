// Any sequence of starts, ticks, presses and releases, with any settings the game can reach,
// keeps the field sound and never leaves a running timer that cannot tick.
#include "single/SingleRig.h"
#include "support/FieldChecks.h"

#include "engine/KeyCodes.h"

#include <gtest/gtest.h>

#include <random>

TEST(SingleGameStress, RandomEventsKeepTheGameSound) {
    SingleRig rig;
    std::mt19937 generator(20261222);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const int keys[] = {KeyCode::Left, KeyCode::Right, KeyCode::Down, KeyCode::Space,
                        KeyCode::Up,   KeyCode::Enter, KeyCode::Q,    0x10000 + 'x'};
    int starts = 0, gameOvers = 0;
    for (int step = 0; step < 60000; ++step) {
        for (int k = 0; k < 12; ++k)
            rig.random.Push(unit(generator));
        const unsigned event = generator() % 100;
        const int key = keys[generator() % std::size(keys)];
        if (event < 1) {
            rig.settings.StartLine = static_cast<std::int16_t>(generator() % 13);
            rig.settings.Speed = static_cast<int>(generator() % 16);
            rig.game.Start(rig.settings);
            ++starts;
        } else if (event < 60) {
            const int savesBefore = rig.window.Saves;
            rig.game.Tick();
            gameOvers += rig.window.Saves - savesBefore;
        } else if (event < 85) {
            rig.game.KeyDown(key);
        } else {
            rig.game.KeyUp(key);
        }
        ASSERT_TRUE(FieldIsSound(rig.game.Field())) << "step " << step;
        if (rig.timer1.Enabled()) {
            ASSERT_GT(rig.timer1.Interval(), 0) << "step " << step;
        }
        ASSERT_GE(rig.game.Field().Score, 0);
        if (step % 1000 == 0) {
            rig.log.clear();
            rig.window.Sounds.clear();
        }
    }
    // The run reached what it is meant to exercise.
    EXPECT_GT(starts, 100);
    EXPECT_GT(gameOvers, 20);
}
