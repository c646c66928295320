#include "platform/GameTimer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {
void RunEventsFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// A timer of `interval` ms is enabled at 0 and at `actAt` ms `act` runs on it, unless
// a tick came first. Times are in ms from the enabling; -1 for what did not happen.
struct Outcome {
    double tickAt = -1;
    double actedAt = -1;
};

Outcome Scenario(int interval, int actAt, const std::function<void(GameTimer&)>& act) {
    Outcome outcome;
    QElapsedTimer clock;
    GameTimer timer(interval);
    const auto now = [&] { return double(clock.nsecsElapsed()) / 1e6; };
    timer.OnTick = [&] {
        if (outcome.tickAt < 0)
            outcome.tickAt = now();
        timer.SetEnabled(false);
    };
    clock.start();
    timer.SetEnabled(true);
    QTimer::singleShot(actAt, Qt::PreciseTimer, [&] {
        if (outcome.tickAt >= 0)
            return;
        outcome.actedAt = now();
        act(timer);
    });
    RunEventsFor(actAt + 2 * interval + 200);
    return outcome;
}

// The timer learns how late wake-ups come and asks for them that much earlier, so a tick
// may come a hair before its due time; never by as much as this.
constexpr double Early = 2.0;

// A busy machine may make any event late, never early: so the tick must come no sooner
// than a full `period` after the act, or, when the act itself came too late to run before
// the tick, no sooner than the first period.
void ExpectFullPeriodAfterAct(const Outcome& o, int interval, int period) {
    ASSERT_GE(o.tickAt, 0) << "no tick";
    if (o.actedAt >= 0)
        EXPECT_GE(o.tickAt, o.actedAt + period - Early);
    else
        EXPECT_GE(o.tickAt, interval - Early);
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
    ExpectFullPeriodAfterAct(Scenario(100, 60, [](GameTimer& t) { t.SetInterval(100); }), 100, 100);
    // A longer one, 20 ms in: the tick comes at 170, neither at 100 nor at 120.
    ExpectFullPeriodAfterAct(Scenario(100, 20, [](GameTimer& t) { t.SetInterval(150); }), 100, 150);
    // A shorter one, 20 ms into a 300 ms period: the tick comes at 70, long before 300.
    const Outcome shorter = Scenario(300, 20, [](GameTimer& t) { t.SetInterval(50); });
    ExpectFullPeriodAfterAct(shorter, 300, 50);
    EXPECT_LT(shorter.tickAt, 250);
}

TEST(PlatformTimer, EnablingStartsAFullNewPeriod) {
    // Disabled and enabled again 60 ms into a 100 ms period, as every key and tick of the
    // game does: the tick comes at 160.
    const auto pause = [](GameTimer& t) {
        t.SetEnabled(false);
        t.SetEnabled(true);
    };
    ExpectFullPeriodAfterAct(Scenario(100, 60, pause), 100, 100);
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
