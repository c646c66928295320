// How closely the fall timer keeps its period: each tick disables the timer and enables it
// again at its end, as the game's fall tick does, so a period runs from enabling to tick.
#include "platform/GameTimer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
void MeasurePeriod(int interval, int ticks) {
    GameTimer timer(interval);
    QElapsedTimer clock;
    std::vector<double> periods;
    periods.reserve(size_t(ticks));
    timer.OnTick = [&] {
        timer.SetEnabled(false);
        periods.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (int(periods.size()) >= ticks) {
            QCoreApplication::quit();
            return;
        }
        clock.restart();
        timer.SetEnabled(true);
    };
    clock.start();
    timer.SetEnabled(true);
    QCoreApplication::exec();

    double sum = 0;
    for (double p : periods)
        sum += p;
    const double mean = sum / double(periods.size());
    std::sort(periods.begin(), periods.end());
    const double p99 = periods[std::min(periods.size() - 1, periods.size() * 99 / 100)];
    std::printf("interval %3d ms: mean %.3f ms (ratio %.4f, target within 1%%), p99 %.3f ms "
                "(+%.3f ms, target +2 ms), %d ticks\n",
                interval, mean, mean / interval, p99, p99 - interval, ticks);
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    MeasurePeriod(300, 20);
    MeasurePeriod(30, 150);
    MeasurePeriod(10, 400);
    return 0;
}
