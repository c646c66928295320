#include "engine/EngineFixture.h"
#include "engine/FallCycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int O = 6;

// A fall timer that only notes what the rules asked of it.
class NotingTimer : public FallTimer {
public:
    void SetInterval(int milliseconds) override {
        Interval = milliseconds;
        Calls.push_back("interval " + std::to_string(milliseconds));
    }
    void SetEnabled(bool enabled) override {
        Enabled = enabled;
        Calls.push_back(enabled ? "on" : "off");
    }
    int Interval = DesignedInterval;
    bool Enabled = true;
    std::vector<std::string> Calls;
};

// The shared fall step on an O in columns 5 and 6, with the hooks noted in the same list.
struct FallCase {
    const char* name;
    bool setUp;
    Picture board;
    int y;             // the O's offset: 18 stands it on the floor
    FallResult result; // what the tick reports
    std::vector<std::string> calls;
};

TEST(EngineFallCycle, TickFallsOrLocksAndRestartsTheTimerUnlessTheGameIsOver) {
    const Picture stackToRow3(18, "#########.");
    const FallCase cases[] = {
        {.name = "no start: the timer stays off",
         .setUp = false,
         .board = {},
         .y = 0,
         .result = FallResult::Idle,
         .calls = {"off"}},
        {.name = "room below: one row down",
         .setUp = true,
         .board = {},
         .y = 0,
         .result = FallResult::Fell,
         .calls = {"off", "on"}},
        {.name = "on the floor: lock, clear, next item",
         .setUp = true,
         .board = {},
         .y = 18,
         .result = FallResult::Locked,
         .calls = {"off", "locked", "clear", "on"}},
        // The O locks on the stack in rows 1 and 2, where the next O then stands.
        {.name = "the next item cannot fall: game over, the timer stays off",
         .setUp = true,
         .board = stackToRow3,
         .y = 0,
         .result = FallResult::GameOver,
         .calls = {"off", "locked", "clear"}},
    };
    for (const FallCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.setUp);
        NotingTimer timer;
        if (c.setUp) {
            SetBoard(rig.field, c.board);
            PlaceItem(rig.field, O, 0, 0, c.y);
            rig.field.NextItemType = O;
            rig.random.Push(RandomFor(O, ShapeCount));
        }
        const FallHooks hooks{.Locked = [&] { timer.Calls.push_back("locked"); },
                              .ClearRows = [&] { timer.Calls.push_back("clear"); }};
        EXPECT_EQ(FallTick(rig.field, timer, hooks), c.result);
        EXPECT_EQ(timer.Calls, c.calls);
        EXPECT_EQ(timer.Enabled, c.calls.back() == "on");
    }
}

TEST(EngineFallCycle, KeysMoveWithANewPeriodOrOnlyChangeTheInterval) {
    const KeyBinding table[] = {
        {.Key = 37, .Move = &Playfield::MoveLeft},
        {.Key = 40},
    };
    EXPECT_EQ(BindingOf(table, 38), nullptr);
    const KeyBinding& left = *BindingOf(table, 37);
    const KeyBinding& drop = *BindingOf(table, 40);

    Rig rig;
    PlaceItem(rig.field, O, 0);
    NotingTimer timer;
    timer.Enabled = false;
    PressKey(left, rig.field, timer);
    EXPECT_EQ(rig.field.ItemX, -1);
    // A stopped game goes on: the move starts the timer with a full new period.
    EXPECT_EQ(timer.Calls, (std::vector<std::string>{"off", "on"}));

    timer.Calls.clear();
    PressKey(drop, rig.field, timer);
    ReleaseKey(left, timer, 270);
    ReleaseKey(drop, timer, 270);
    EXPECT_EQ(timer.Calls, (std::vector<std::string>{"interval 10", "interval 270"}));

    // Before the first start there is nothing to move and no game to set running, but the
    // fast drop still shortens the interval.
    Rig fresh(false);
    NotingTimer idle;
    PressKey(left, fresh.field, idle);
    PressKey(drop, fresh.field, idle);
    EXPECT_EQ(idle.Calls, (std::vector<std::string>{"interval 10"}));
}

} // namespace
