#include "windowing/Appearance.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

class ProgramIconSizes : public ::testing::TestWithParam<int> {};

// Every size a title bar or task switcher shows is built into the program, drawn exactly at
// that size rather than scaled from another.
TEST_P(ProgramIconSizes, IsRenderedAtTheSize) {
    const int size = GetParam();
    const QIcon icon = ProgramIcon();
    EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
    const QImage image = icon.pixmap(QSize(size, size)).toImage();
    ASSERT_EQ(image.size(), QSize(size, size));
    // The tile has round corners, so its outermost corner is see-through, its middle not.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
}

INSTANTIATE_TEST_SUITE_P(Windowing, ProgramIconSizes, ::testing::Values(16, 22, 24, 32, 48, 64));

// At its largest window size the icon shows the game's blocks: the blue letter and the red
// falling item, each filled inside its rings.
TEST(WindowingProgramIcon, ShowsTheBlocksOfTheDrawing) {
    const QImage image = ProgramIcon().pixmap(QSize(64, 64)).toImage();
    struct Case {
        QPoint at;
        QRgb color;
    };
    const Case cases[] = {
        {.at = {9, 14}, .color = qRgb(0, 0, 255)},  // the letter's first block
        {.at = {54, 11}, .color = qRgb(255, 0, 0)}, // the falling item's top block
    };
    for (const Case& c : cases)
        EXPECT_EQ(image.pixel(c.at) & 0xffffff, c.color & 0xffffff)
            << "at " << c.at.x() << "," << c.at.y();
    // Inside the letter's bowl: the tile's sky, neither blue nor red.
    EXPECT_NE(image.pixel(25, 25) & 0xffffff, qRgb(0, 0, 255) & 0xffffff);
    EXPECT_NE(image.pixel(25, 25) & 0xffffff, qRgb(255, 0, 0) & 0xffffff);
}

} // namespace
