#include "platform/GameTimer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
void RunEventsFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

using Order = std::vector<std::string>;

// A timer of `interval` ms is enabled at 0; at `actAt` ms `act` runs; a plain timer marks
// `markAt` ms. Qt fires due timers in the order of their due times even when the loop was
// held up, so the order of the three events shows which period the game timer ran.
Order Scenario(int interval, int actAt, const std::function<void(GameTimer&)>& act, int markAt) {
    Order order;
    GameTimer timer(interval);
    timer.OnTick = [&] {
        order.push_back("tick");
        timer.SetEnabled(false);
    };
    timer.SetEnabled(true);
    QTimer::singleShot(actAt, Qt::PreciseTimer, [&] {
        act(timer);
        order.push_back("act");
    });
    QTimer::singleShot(markAt, Qt::PreciseTimer, [&] { order.push_back("mark"); });
    RunEventsFor(markAt + 2 * interval + 100);
    return order;
}
} // namespace

TEST(PlatformTimer, TicksRepeatOnlyWhileEnabled) {
    GameTimer timer(30);
    int ticks = 0;
    timer.OnTick = [&] { ++ticks; };
    RunEventsFor(100);
    EXPECT_EQ(ticks, 0) << "a new timer is disabled";

    QElapsedTimer clock;
    clock.start();
    timer.SetEnabled(true);
    RunEventsFor(200);
    const qint64 elapsed = clock.elapsed();
    EXPECT_GE(ticks, 2);
    EXPECT_LE(ticks, elapsed / 30 + 1);

    timer.SetEnabled(false);
    const int before = ticks;
    timer.SetInterval(20); // a new interval does not enable it
    RunEventsFor(100);
    EXPECT_EQ(ticks, before);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 20);
}

TEST(PlatformTimer, NewIntervalStartsAFullNewPeriod) {
    // The same length again, 60 ms into a 100 ms period: the tick comes at 160, not 100.
    EXPECT_EQ(Scenario(
                  100, 60, [](GameTimer& t) { t.SetInterval(100); }, 130),
              (Order{"act", "mark", "tick"}));
    // A longer one, 20 ms in: the tick comes at 170, neither at 100 nor at 120.
    EXPECT_EQ(Scenario(
                  100, 20, [](GameTimer& t) { t.SetInterval(150); }, 140),
              (Order{"act", "mark", "tick"}));
    // A shorter one, 20 ms into a 300 ms period: the tick comes at 70, long before 300.
    EXPECT_EQ(Scenario(
                  300, 20, [](GameTimer& t) { t.SetInterval(50); }, 200),
              (Order{"act", "tick", "mark"}));
}

TEST(PlatformTimer, EnablingStartsAFullNewPeriod) {
    // Disabled and enabled again 60 ms into a 100 ms period, as every key and tick of the
    // game does: the tick comes at 160.
    const auto pause = [](GameTimer& t) {
        t.SetEnabled(false);
        t.SetEnabled(true);
    };
    EXPECT_EQ(Scenario(100, 60, pause, 130), (Order{"act", "mark", "tick"}));
}

TEST(PlatformTimer, IntervalOfZeroOrLessNeverTicks) {
    for (const int interval : {0, -1, -300}) {
        GameTimer timer(50);
        int ticks = 0;
        timer.OnTick = [&] { ++ticks; };
        timer.SetEnabled(true);
        timer.SetInterval(interval);
        RunEventsFor(120);
        EXPECT_EQ(ticks, 0) << "interval " << interval;
        EXPECT_TRUE(timer.Enabled());
        // Still enabled: a usable interval starts it again.
        timer.SetInterval(10);
        RunEventsFor(100);
        EXPECT_GT(ticks, 0) << "interval " << interval;
    }
}

TEST(PlatformTimer, IsPrecise) {
    GameTimer timer(300);
    const auto* qtTimer = timer.findChild<QTimer*>();
    ASSERT_NE(qtTimer, nullptr);
    EXPECT_EQ(qtTimer->timerType(), Qt::PreciseTimer);
}
