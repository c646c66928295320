/*
 * Draws on small surfaces and compares every pixel with a picture written as rows of text. The
 * first tests use a bare ImageSurface, turned into rows by PictureOf, to settle which pixels a
 * rectangle covers, how it is clipped and what is reported through Changed. The later ones put a
 * SurfaceWidget in a real window, or render it at twice the resolution, to check that the same
 * pixels reach the screen and that the widget takes the keyboard focus. Coordinates count from 0
 * and both corners of a rectangle belong to it.
 */
#include "support/Picture.h"
#include "windowing/ImageSurface.h"
#include "windowing/SurfaceWidget.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

namespace {
constexpr Rgb Ink = MakeRgb(0, 0, 255);

// The surface as rows of '#' (ink), '.' (white) and '?' (anything else).
Picture PictureOf(const ImageSurface& surface) {
    Picture rows;
    for (int y = 0; y < surface.Height(); ++y) {
        std::string row;
        // Rows run from the top and columns from the left, so an expected Picture reads just as
        // the surface looks.
        for (int x = 0; x < surface.Width(); ++x) {
            const Rgb p = surface.Pixel(x, y);
            row += p == Ink ? '#' : p == White ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// Remembers which pixels it said were changed.
class RecordingSurface : public ImageSurface {
public:
    using ImageSurface::ImageSurface;
    QRect Dirty;

protected:
    // Uniting keeps one rectangle around all reports; a null Dirty, as at the start, adds nothing
    // to it.
    void Changed(const QRect& rect) override { Dirty |= rect; }
};
} // namespace

TEST(WindowingSurface, StartsWhite) {
    ImageSurface surface(4, 3);
    EXPECT_EQ(surface.Width(), 4);
    EXPECT_EQ(surface.Height(), 3);
    EXPECT_EQ(PictureOf(surface), (Picture{"....", "....", "...."}));
}

TEST(WindowingSurface, FilledRectangleIncludesBothCorners) {
    // The second set names the same corners in reverse; both must fill columns 2 to 4 and rows 1
    // to 3.
    for (const auto& [x1, y1, x2, y2] : {std::array{2, 1, 4, 3}, std::array{4, 3, 2, 1}}) {
        ImageSurface surface(7, 5);
        surface.FillRect(x1, y1, x2, y2, Ink);
        EXPECT_EQ(PictureOf(surface), (Picture{".......", //
                                               "..###..", //
                                               "..###..", //
                                               "..###..", //
                                               "......."}))
            << x1 << "," << y1 << " - " << x2 << "," << y2;
    }
    // Equal corners still cover one pixel, since both are included.
    ImageSurface dot(3, 3);
    dot.FillRect(1, 1, 1, 1, Ink);
    EXPECT_EQ(PictureOf(dot), (Picture{"...", ".#.", "..."}));
}

TEST(WindowingSurface, OutlineIsOnePixelWideWithBothCorners) {
    ImageSurface surface(8, 6);
    // A third colour lies under everything and shows as '?', so a pixel painted outside the
    // outline is noticed. The white patch does the same inside it; column 5 stays '?' because the
    // patch ends at column 4.
    surface.FillRect(0, 0, 7, 5, MakeRgb(1, 2, 3));
    surface.FillRect(2, 2, 4, 3, White);
    surface.OutlineRect(1, 1, 6, 4, Ink);
    EXPECT_EQ(PictureOf(surface), (Picture{"????????", //
                                           "?######?", //
                                           "?#...?#?", //
                                           "?#...?#?", //
                                           "?######?", //
                                           "????????"}));
}

TEST(WindowingSurface, ClipsAtEveryEdge) {
    struct Case {
        int x1, y1, x2, y2;
        bool outline;
        Picture expected;
    };
    // An outline is clipped, not moved to the border: from (3,-9) to (9,2) only the left side at x
    // = 3 and the bottom at y = 2 show, and from (-1,-1) to (6,4) all four sides miss the 6 x 4
    // surface. With INT_MIN to INT_MAX a width taken as x2 - x1 + 1 would overflow an int, so the
    // corners have to be clipped before any size is worked out.
    const std::vector<Case> cases = {
        {.x1 = -5,
         .y1 = -5,
         .x2 = 1,
         .y2 = 0,
         .outline = false,
         .expected = {"##....", "......", "......", "......"}},
        {.x1 = 4,
         .y1 = 2,
         .x2 = 100,
         .y2 = 100,
         .outline = false,
         .expected = {"......", "......", "....##", "....##"}},
        {.x1 = -3,
         .y1 = 1,
         .x2 = 2,
         .y2 = 2,
         .outline = true,
         .expected = {"......", "###...", "###...", "......"}},
        {.x1 = 3,
         .y1 = -9,
         .x2 = 9,
         .y2 = 2,
         .outline = true,
         .expected = {"...#..", "...#..", "...###", "......"}},
        {.x1 = -1,
         .y1 = -1,
         .x2 = 6,
         .y2 = 4,
         .outline = true,
         .expected = {"......", "......", "......", "......"}},
        {.x1 = 0,
         .y1 = 0,
         .x2 = 5,
         .y2 = 3,
         .outline = true,
         .expected = {"######", "#....#", "#....#", "######"}},
        {.x1 = INT_MIN,
         .y1 = INT_MIN,
         .x2 = INT_MAX,
         .y2 = INT_MAX,
         .outline = false,
         .expected = {"######", "######", "######", "######"}},
        {.x1 = 7,
         .y1 = 0,
         .x2 = 20,
         .y2 = 3,
         .outline = false,
         .expected = {"......", "......", "......", "......"}},
        {.x1 = 0,
         .y1 = -20,
         .x2 = 5,
         .y2 = -1,
         .outline = true,
         .expected = {"......", "......", "......", "......"}},
    };
    for (const Case& c : cases) {
        // A fresh white surface for each case, so no ink is left over from the one before.
        ImageSurface surface(6, 4);
        if (c.outline)
            surface.OutlineRect(c.x1, c.y1, c.x2, c.y2, Ink);
        else
            surface.FillRect(c.x1, c.y1, c.x2, c.y2, Ink);
        EXPECT_EQ(PictureOf(surface), c.expected) << (c.outline ? "outline " : "fill ") << c.x1
                                                  << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
}

TEST(WindowingSurface, ReportsOnlyTheClippedPixelsAsChanged) {
    RecordingSurface surface(6, 4);
    surface.FillRect(-5, -5, 2, 1, Ink);
    // Columns -5 to 2 clip to 0 to 2 and rows -5 to 1 to 0 to 1. QRect made from two points
    // includes both, like the surface's own corners.
    EXPECT_EQ(surface.Dirty, QRect(QPoint(0, 0), QPoint(2, 1)));
    RecordingSurface outside(6, 4);
    // Column 6 is the first one past the right edge of a surface 6 wide.
    outside.FillRect(6, 0, 9, 3, Ink);
    EXPECT_TRUE(outside.Dirty.isNull());
}

TEST(WindowingSurface, EmptySurfaceTakesDrawingWithoutHarm) {
    ImageSurface surface(0, 0);
    surface.FillRect(0, 0, 10, 10, Ink);
    surface.OutlineRect(-1, -1, 1, 1, Ink);
    EXPECT_EQ(surface.Width(), 0);
    // With no pixels at all, even (0, 0) lies outside, and reading there gives White.
    EXPECT_EQ(surface.Pixel(0, 0), White);
}

// A 12 x 9 surface under a label in a window of its own.
struct SurfaceInWindow {
    // The layout makes the window the parent of both widgets, so the window deletes them and the
    // two pointers are good only as long as this struct lives.
    SurfaceInWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(label);
        layout->addWidget(widget);
    }
    QWidget window;
    QLabel* label = new QLabel(QStringLiteral("标签"));
    SurfaceWidget* widget = new SurfaceWidget(12, 9);
};

TEST(WindowingSurface, WidgetShowsItsImageAndKeepsIt) {
    SurfaceInWindow shown;
    QWidget& window = shown.window;
    SurfaceWidget* widget = shown.widget;
    widget->FillRect(0, 0, 11, 8, MakeRgb(255, 0, 0));
    widget->OutlineRect(2, 2, 9, 6, Ink);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The layout must leave the widget at its image's size, or the grab below could not match the
    // image pixel for pixel.
    EXPECT_EQ(widget->size(), QSize(12, 9));

    // QImage's comparison also looks at the format, so both sides are brought to the same one
    // first.
    const QImage expected = widget->Image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(widget->grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
    // Hidden and shown again, as when covered and uncovered: nothing is lost.
    window.hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Compared with the image taken before hiding, so a surface that was cleared or redrawn
    // differently would show.
    EXPECT_EQ(widget->grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
}

TEST(WindowingSurface, WidgetTakesTheKeyboardFocus) {
    SurfaceInWindow shown;
    QWidget& window = shown.window;
    SurfaceWidget* widget = shown.widget;
    QLabel* label = shown.label;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The surface takes the keyboard focus by a click and by Tab; the label takes none.
    window.activateWindow();
    // hasFocus() is true only in the active window, so the focus checks have to wait for this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(widget, Qt::LeftButton);
    EXPECT_TRUE(widget->hasFocus());
    // Without this the surface would still have the focus from the click, and the Tab check below
    // would prove nothing.
    widget->clearFocus();
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_FALSE(label->hasFocus());
    // Sent to the window, as no widget has the focus now; Tab then has to find the surface by
    // itself.
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_TRUE(widget->hasFocus());
}

TEST(WindowingSurface, WidgetScalesWithNearestNeighbourOnHighDpi) {
    SurfaceWidget widget(5, 4);
    widget.FillRect(1, 1, 3, 2, Ink);
    // A single pixel in the corner, next to white, would be blurred by any smoothing.
    widget.FillRect(4, 0, 4, 0, MakeRgb(255, 0, 0));

    QImage doubled(10, 8, QImage::Format_RGB32);
    // Black is none of the colours drawn, so a device pixel that render() leaves out fails the
    // comparison.
    doubled.fill(Qt::black);
    // At ratio 2 the 10 x 8 image measures 5 x 4 in widget coordinates, just the widget's size.
    doubled.setDevicePixelRatio(2.0);
    widget.render(&doubled);
    // Each surface pixel becomes a 2 x 2 block: device pixels 2 and 3 both halve to surface column
    // 1. The mask drops the alpha byte, which Rgb values do not carry here.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(doubled.pixel(x, y) & 0xffffffu, widget.Pixel(x / 2, y / 2))
                << "device pixel " << x << "," << y;
}
