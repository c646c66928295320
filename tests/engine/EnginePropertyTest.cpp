/*
 * Plays a long random game on one Playfield and checks after each step that its grid, item, screen
 * and counters still agree. A seeded generator serves both as the playfield's random source and as
 * the chooser of the next action, so a failure comes back at the same step on each run. A light
 * surface records one colour for each cell, which lets the check see whether the item is drawn.
 * The walk keeps its own totals of rows and points, and at the end it requires that rare
 * situations were reached often enough to count as tested.
 */
#include "engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace {

// A small seeded generator: the same seed gives the same game on every machine. A bias
// lifts the numbers towards 1, so that garbage and start rows come out dense or full.
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed) : m_state(seed) {}
    // Does nothing, so a call to it cannot break the repeatable sequence.
    void Reseed() override {}
    float Next() override {
        // The top 24 bits fit a float exactly, so r lies in [0, 1) and cannot round up to 1.
        const float r = static_cast<float>(Bits() >> 40) * (1.0f / 16777216.0f);
        // The result lies between Bias and just under 1, and is exactly 1 when Bias is 1. With
        // 0.4, a number reaches 0.5 when r is above about 0.17, so about five cells in six are
        // filled; with 0.47 it is about 94 in 100.
        return Bias + (1.0f - Bias) * r * 0.999f;
    }
    std::uint64_t Bits() {
        // splitmix64
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Advances the same state as Next, so a choice added to the walk changes every number after
    // it. n must be above 0.
    int Below(int n) { return static_cast<int>(Bits() % static_cast<std::uint64_t>(n)); }

    float Bias = 0.0f;

private:
    std::uint64_t m_state;
};

// A field surface that keeps only the centre pixel of each cell box: enough to see what a
// cell shows, and cheap enough for a long walk under the sanitizers.
class CentreSurface : public Surface {
public:
    // The array has no initial values of its own; white matches an empty field that has not been
    // drawn yet.
    CentreSurface() {
        for (auto& row : m_centres)
            row.fill(White);
    }
    int Width() const override { return 210; }
    int Height() const override { return 410; }
    void FillRect(int x1, int y1, int x2, int y2, Rgb colour) override {
        // Cell c has its centre at x = 20 (c - 1) + 14, and likewise for rows.
        const auto first = [](int from) { return Ceil(from - 14) + 1; };
        // Gives the range of cells whose centres lie inside the rectangle. For 25..43 both ends
        // give 2, which is cell 2. For a frame line at 3 the first is 1 and the last is 0, so the
        // range is empty and no centre changes.
        const auto last = [](int to) { return Floor(to - 14) + 1; };
        for (int row = std::max(first(y1), 1); row <= std::min(last(y2), 20); ++row)
            for (int column = std::max(first(x1), 1); column <= std::min(last(x2), 10); ++column)
                m_centres[row - 1][column - 1] = colour;
    }
    // Four lines one pixel thick. They change a centre only where a line runs through it, so the
    // rings around a block leave the fill colour in place.
    void OutlineRect(int x1, int y1, int x2, int y2, Rgb colour) override {
        FillRect(x1, y1, x2, y1, colour);
        FillRect(x1, y2, x2, y2, colour);
        FillRect(x1, y1, x1, y2, colour);
        FillRect(x2, y1, x2, y2, colour);
    }
    Rgb Centre(int row, int column) const { return m_centres[row - 1][column - 1]; }

private:
    // Integer division rounds towards 0, but rectangles left of the first centre need rounding
    // down: -11 / 20 would be 0, while this gives -1. Ceil mirrors it.
    static int Floor(int v) { return v >= 0 ? v / 20 : -((-v + 19) / 20); }
    static int Ceil(int v) { return -Floor(-v); }
    std::array<std::array<Rgb, 10>, 20> m_centres;
};

// Empty when the playfield keeps its invariants, else what is wrong.
std::string Broken(const Playfield& field, const CentreSurface& surface, Rgb fill) {
    // The walk covers the border as well as the 200 inner cells, since the border's 1s are what
    // stops an item at the walls and the floor.
    for (int row = Playfield::FirstRow; row <= Playfield::LastRow; ++row)
        for (int column = Playfield::FirstColumn; column <= Playfield::LastColumn; ++column) {
            const int cell = field.BoardData(row, column);
            const bool inner = row >= 1 && row <= 20 && column >= 1 && column <= 10;
            if (cell != 0 && cell != 1)
                return "cell " + std::to_string(row) + "," + std::to_string(column) + " holds " +
                       std::to_string(cell);
            if (!inner && cell != 1)
                return "border broken at " + std::to_string(row) + "," + std::to_string(column);
        }
    for (const ItemCell& cell : field.ItemData) {
        // ItemData holds cells of the spawn area, and ItemX and ItemY shift them to the field. The
        // range test must come before Centre, which indexes its array unchecked. An item on
        // occupied cells is no error, because AddLine can push the stack up under it.
        const int row = cell.Row + field.ItemY, column = cell.Column + field.ItemX;
        if (row < 1 || row > 20 || column < 1 || column > 10)
            return "item outside the field at " + std::to_string(row) + "," +
                   std::to_string(column);
        // The falling item is always on screen, over whatever lies under it.
        if (surface.Centre(row, column) != fill)
            return "item not drawn at " + std::to_string(row) + "," + std::to_string(column);
    }
    return {};
}

TEST(EngineProperty, RandomGamesKeepTheFieldSound) {
    SeededRandom random(20240611);
    CentreSurface game;
    ImageSurface next(101, 111);
    const Rgb fill = MakeRgb(0, 0, 255);
    InitItemTable();
    Playfield field(random, PlayfieldView{&game, &next, [&] { return fill; }});

    // lines and score are counted here from what ClearLine returns, and so check the playfield's
    // own counters.
    std::int32_t lines = 0, score = 0;
    int locks = 0, cleared = 0, multiRow = 0, fiveOrMore = 0, garbage = 0, starts = 0;
    int overlaps = 0;
    const float biases[] = {0.0f, 0.4f, 0.47f, 1.0f};
    const auto start = [&] {
        field.InitData();
        random.Bias = biases[random.Below(4)];
        field.SetStartLine(random.Below(13));
        // The bias is for the start rows only; left on, it would push the shapes and states below
        // towards the high numbers.
        random.Bias = 0.0f;
        field.ItemType = RandomIndex(random, 7);
        field.ItemState = RandomIndex(random, 4);
        field.NextItemType = RandomIndex(random, 7);
        field.NextItemState = RandomIndex(random, 4);
        field.GetItemData();
        field.GetNextItemData();
        field.DrawFrame();
        field.DrawBack();
        field.ShowItem();
        field.ShowNextItem();
        // InitData has set the playfield's counters to 0, so the walk's totals start again with
        // them.
        lines = score = 0;
        ++starts;
    };
    start();

    constexpr int Steps = 150000;
    for (int step = 0; step < Steps; ++step) {
        // Out of 1000 steps about 220 go left, 220 right, 160 turn, 360 fall or lock, 38 add
        // garbage and 2 start again.
        const int action = random.Below(1000);
        if (action < 220) {
            field.MoveLeft();
        } else if (action < 440) {
            field.MoveRight();
        } else if (action < 600) {
            field.Rotate();
        } else if (action < 960) {
            if (field.TestBottom() == 0) {
                field.FallStep();
            } else {
                // The order matters: SetFlag writes the item into the grid, and only then can
                // ClearLine see the rows it completes. TestBad is called for its reads alone.
                field.SetFlag();
                field.TestBad();
                const int rows = field.ClearLine();
                lines += rows;
                score += PointsForRows(rows);
                ++locks;
                cleared += rows;
                multiRow += rows >= 2;
                // One item reaches over four rows at most, so five at once need rows that garbage
                // or the start rows had already filled.
                fiveOrMore += rows >= 5;
                // TakeNextItem paints nothing, so both Show calls must follow or the check below
                // would not find the new item on the screen.
                field.TakeNextItem();
                field.ShowItem();
                field.ShowNextItem();
                if (field.TestBottom() == 1)
                    start();
            }
        } else if (action < 998) {
            random.Bias = biases[random.Below(4)];
            field.AddLine();
            random.Bias = 0.0f;
            ++garbage;
            // Adds 1 for each item cell that now lies on an occupied one.
            for (const ItemCell& cell : field.ItemData)
                overlaps += field.BoardData(cell.Row + field.ItemY, cell.Column + field.ItemX);
        } else {
            start();
        }
        const std::string broken = Broken(field, game, fill);
        ASSERT_EQ(broken, "") << "after step " << step << ", action " << action;
        ASSERT_EQ(field.LineCount, lines) << "after step " << step;
        ASSERT_EQ(field.Score, score) << "after step " << step;
    }
    RecordProperty("locks", locks);
    RecordProperty("cleared", cleared);
    RecordProperty("multiRow", multiRow);
    RecordProperty("fiveOrMore", fiveOrMore);
    RecordProperty("garbage", garbage);
    RecordProperty("starts", starts);
    RecordProperty("overlaps", overlaps);
    // The walk must have reached the situations it is meant to cover.
    EXPECT_GT(locks, 2000);
    // These limits guard the test itself: a changed seed or action share that no longer reaches
    // such cases fails here instead of passing with less covered.
    EXPECT_GT(cleared, 500);
    EXPECT_GT(multiRow, 50);
    EXPECT_GT(fiveOrMore, 5);
    EXPECT_GT(garbage, 3000);
    EXPECT_GT(starts, 100);
    EXPECT_GT(overlaps, 0);
}

} // namespace
