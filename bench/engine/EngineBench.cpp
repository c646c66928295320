// Redraw costs of the engine, each against a plain fill of the same 210 x 410 surface
// measured in the same run.
#include "core/Palette.h"
#include "core/RandomSource.h"
#include "engine/ItemTable.h"
#include "engine/Playfield.h"
#include "windowing/ImageSurface.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Half the cells of a garbage row, so AddLine-free benchmarks need no clock-seeded source.
class FixedRandom : public RandomSource {
public:
    void Reseed() override {}
    float Next() override { return 0.25f; }
};

struct Bench {
    Bench() {
        InitItemTable();
        field.InitData();
    }
    FixedRandom random;
    ImageSurface game{210, 410};
    ImageSurface next{111, 111};
    Playfield field{random, PlayfieldView{&game, &next, [] { return PaletteColor(9); }}};
};

void PlainFill(benchmark::State& state) {
    ImageSurface surface(210, 410);
    Rgb colour = White;
    for (auto _ : state) {
        surface.FillRect(0, 0, 209, 409, colour);
        colour ^= 1;
        benchmark::DoNotOptimize(surface.Image().constBits());
    }
}
BENCHMARK(PlainFill);

void DrawBackFullField(benchmark::State& state) {
    Bench b;
    for (int row = 1; row <= 20; ++row)
        for (int column = 1; column <= 10; ++column)
            b.field.SetBoardData(row, column, 1);
    for (auto _ : state) {
        b.field.DrawBack();
        benchmark::DoNotOptimize(b.game.Image().constBits());
    }
}
BENCHMARK(DrawBackFullField);

void MoveLeftWithRedraw(benchmark::State& state) {
    Bench b;
    b.field.ItemType = 6;
    b.field.GetItemData();
    b.field.ShowItem();
    for (auto _ : state) {
        // The square stands in columns 5..6 and can go four columns left; the jump back
        // is a plain assignment, so every timed MoveLeft erases and draws.
        if (b.field.ItemX == -4)
            b.field.ItemX = 0;
        b.field.MoveLeft();
        benchmark::DoNotOptimize(b.game.Image().constBits());
    }
}
BENCHMARK(MoveLeftWithRedraw);

void FourRowClearWithRedraws(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        // Rows 17..20 full under a half-filled row 16; setting the 50 cells is part of
        // the timing and small beside the four redraws.
        for (int row = 16; row <= 20; ++row)
            for (int column = 1; column <= 10; ++column)
                b.field.SetBoardData(row, column, row > 16 || column % 2 == 0);
        benchmark::DoNotOptimize(b.field.ClearLine());
    }
}
BENCHMARK(FourRowClearWithRedraws);

// Keeps each result's time per iteration so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                Times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto base = reporter.Times.find("PlainFill");
    if (base == reporter.Times.end() || base->second <= 0)
        return 0;
    std::printf("\nRatio to one plain fill of the 210 x 410 surface (%.3f us):\n",
                base->second / 1000.0);
    for (const auto& [name, time] : reporter.Times)
        if (name != "PlainFill")
            std::printf("  %-26s %8.3f us  %6.2f x\n", name.c_str(), time / 1000.0,
                        time / base->second);
    benchmark::Shutdown();
    return 0;
}
