#include "engine/BlockDrawing.h"
#include "engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <map>
#include <set>

namespace {

// A colour that no routine paints, to show which pixels were left alone.
constexpr Rgb Marker = MakeRgb(1, 2, 3);
constexpr Rgb Blue = MakeRgb(0, 0, 255);
constexpr Rgb Red = MakeRgb(255, 0, 0);
constexpr Rgb Green = MakeRgb(0, 255, 0);

// One block as its pixel classes: K black, D dark grey, L light grey, F fill.
const char* const BlockPattern[19] = {
    "KKKKKKKKKKKKKKKKKKK", "KDDDDDDDDDDDDDDDDDK", "KDLLLLLLLLLLLLLLLDK", "KDLFFFFFFFFFFFFFLDK",
    "KDLFFFFFFFFFFFFFLDK", "KDLFFFFFFFFFFFFFLDK", "KDLFFFFFFFFFFFFFLDK", "KDLFFFFFFFFFFFFFLDK",
    "KDLFFFFFFFFFFFFFLDK", "KDLFFFFFFFFFFFFFLDK", "KDLFFFFFFFFFFFFFLDK", "KDLFFFFFFFFFFFFFLDK",
    "KDLFFFFFFFFFFFFFLDK", "KDLFFFFFFFFFFFFFLDK", "KDLFFFFFFFFFFFFFLDK", "KDLFFFFFFFFFFFFFLDK",
    "KDLLLLLLLLLLLLLLLDK", "KDDDDDDDDDDDDDDDDDK", "KKKKKKKKKKKKKKKKKKK",
};

// The background is part of the check: a test stamps only what the engine is meant to paint, and
// every other pixel must still have this colour.
QImage Plain(int width, int height, Rgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(0xff000000u | colour));
    return image;
}

void Put(QImage& image, int x, int y, Rgb colour) {
    // QImage::setPixel accepts only positions inside the image, so a stamp that runs over an edge
    // is cut off here.
    if (x >= 0 && y >= 0 && x < image.width() && y < image.height())
        image.setPixel(x, y, 0xff000000u | colour);
}

// (x1, y1) is the top left pixel, and the block ends at x1 + 18, y1 + 18. Only the F pixels take
// the given colour; the border and the two grey rings are the same for every block.
void StampBlock(QImage& image, int x1, int y1, Rgb fill) {
    const std::map<char, Rgb> colours = {{'K', MakeRgb(0, 0, 0)},
                                         {'D', MakeRgb(128, 128, 128)},
                                         {'L', MakeRgb(192, 192, 192)},
                                         {'F', fill}};
    for (int dy = 0; dy < 19; ++dy)
        for (int dx = 0; dx < 19; ++dx)
            Put(image, x1 + dx, y1 + dy, colours.at(BlockPattern[dy][dx]));
}

// Covers the same 19 x 19 pixels as a block, so stamping a white box over a block removes it
// completely and leaves the gap lines alone.
void StampBox(QImage& image, int x1, int y1, Rgb colour) {
    for (int dy = 0; dy < 19; ++dy)
        for (int dx = 0; dx < 19; ++dx)
            Put(image, x1 + dx, y1 + dy, colour);
}

// The screen of a field: frame, then every cell of a 20 x 10 picture as a white box ('.')
// or a block ('#' in the locked colour, '@' in the item colour).
QImage ExpectedField(const Picture& cells, Rgb locked, Rgb item) {
    // A white start stands for the empty cells, the gaps and the margin, so the comparison holds
    // for a surface that was white before the engine drew on it.
    QImage image = Plain(210, 410, White);
    // The frame lies two pixels outside the boxes: column 1 starts at x = 5, and column 10 ends at
    // 5 + 20 * 9 + 18 = 203, so the lines at 3 and 205 leave x = 4 and x = 204 free. Downwards,
    // row 20 ends at 403 and the line is at 405.
    for (int x = 3; x <= 205; ++x) {
        Put(image, x, 3, Black);
        Put(image, x, 405, Black);
    }
    for (int y = 3; y <= 405; ++y) {
        Put(image, 3, y, Black);
        Put(image, 205, y, Black);
    }
    for (int row = 0; row < 20; ++row)
        for (int column = 0; column < 10; ++column) {
            // Row and column count from 0 here, unlike the engine's cells, so the corner is 5 + 20
            // * column without the - 1.
            const char c = cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            if (c != '.')
                StampBlock(image, 5 + 20 * column, 5 + 20 * row, c == '@' ? item : locked);
        }
    return image;
}

// Names the first differing pixel and how many differ, instead of dumping two images.
::testing::AssertionResult SameImage(const QImage& actual, const QImage& expected) {
    // The sizes must agree before the loops start, because they run over the size of the actual
    // image and read both images at each position.
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "sizes differ";
    int differing = 0;
    QString first;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            // The alpha byte is masked off, so only the colour decides whether two pixels are
            // equal.
            const QRgb a = actual.pixel(x, y) & 0xffffffu, e = expected.pixel(x, y) & 0xffffffu;
            // The counter goes up only for a pixel that differs, because && stops before it
            // otherwise. It is still 0 at the first difference, so the text is built once, for the
            // topmost and then leftmost one.
            if (a != e && differing++ == 0)
                first = QString("(%1, %2) is %3, expected %4")
                            .arg(x)
                            .arg(y)
                            .arg(a, 6, 16, QChar('0'))
                            .arg(e, 6, 16, QChar('0'));
        }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << differing << " pixels differ; first " << first.toStdString();
}

// One line of pixels as classes: M marker, W white, K black, D and L the greys, F fill.
std::string Classes(const ImageSurface& surface, int x0, int y0, int dx, int dy, int n, Rgb fill) {
    std::string line;
    for (int i = 0; i < n; ++i) {
        // Takes n pixels from (x0, y0) in steps of (dx, dy): 1, 0 reads to the right and 0, 1
        // reads down. The fixed colours are tested before the fill, so a fill equal to one of them
        // would get that colour's letter. A '?' marks a colour that fits no class.
        const Rgb p = surface.Pixel(x0 + i * dx, y0 + i * dy);
        line += p == Marker                   ? 'M'
                : p == White                  ? 'W'
                : p == Black                  ? 'K'
                : p == MakeRgb(128, 128, 128) ? 'D'
                : p == MakeRgb(192, 192, 192) ? 'L'
                : p == fill                   ? 'F'
                                              : '?';
    }
    return line;
}

TEST(EngineDrawing, BlockIsBorderTwoRingsAndFill) {
    Rig rig;
    rig.game.Clear(Marker);
    rig.fill = Red;
    PlaceItem(rig.field, 6, 0); // columns 5..6, rows 1..2
    rig.field.ShowItem();

    // The pixels read below are 84..124, which is 1 + 19 + 1 + 19 + 1 = 41. Only ShowItem has
    // painted, so the single pixels around and between the blocks must still be Marker.
    const std::string block = "KDLFFFFFFFFFFFFFLDK";
    // Across the middle of row 1: one untouched pixel each side and between the two blocks.
    EXPECT_EQ(Classes(rig.game, 84, 14, 1, 0, 41, Red), "M" + block + "M" + block + "M");
    // Down the middle of column 5, and down its left ring.
    EXPECT_EQ(Classes(rig.game, 94, 4, 0, 1, 41, Red), "M" + block + "M" + block + "M");
    // x = 86 is the second pixel of column 5, inside the dark ring; 21 pixels from y = 4 take in
    // one untouched pixel above and one below. The next line reads x = 87, the light ring, from
    // the block's own first pixel.
    EXPECT_EQ(Classes(rig.game, 86, 4, 0, 1, 21, Red), "MKDDDDDDDDDDDDDDDDDKM");
    EXPECT_EQ(Classes(rig.game, 87, 5, 0, 1, 19, Red), "KDLLLLLLLLLLLLLLLDK");

    // The lines above cover only a few pixels; the whole image shows that nothing else on the
    // surface was touched.
    QImage expected = Plain(210, 410, Marker);
    for (int x1 : {85, 105})
        for (int y1 : {5, 25})
            StampBlock(expected, x1, y1, Red);
    EXPECT_TRUE(SameImage(rig.game.Image(), expected));
}

TEST(EngineDrawing, FrameAndCellsKeepOneFreePixelBetween) {
    Rig rig;
    rig.game.Clear(Marker);
    SetBoard(rig.field, Picture(20, "##########"));
    rig.field.DrawFrame();
    rig.field.DrawBack();

    // Pixels 0..2 lie outside the frame, 3 is the frame line and 4 is the free pixel before the
    // first cell. The first cell therefore comes without a leading W, and each later cell brings
    // the gap before it.
    std::string across = "MMMKW", down = "MMMKW";
    for (int i = 0; i < 20; ++i) {
        const std::string middle = i == 0 ? "KDLFFFFFFFFFFFFFLDK" : "WKDLFFFFFFFFFFFFFLDK";
        if (i < 10)
            across += middle;
        down += middle;
    }
    // The end is the free pixel 204, the frame at 205 and four untouched pixels. Across, that
    // makes 5 + 19 + 9 * 20 + 6 = 210, and down 5 + 19 + 19 * 20 + 6 = 410, the full size of the
    // surface.
    across += "WKMMMM";
    down += "WKMMMM";
    EXPECT_EQ(Classes(rig.game, 0, 14, 1, 0, 210, rig.fill), across);
    // x = 194 is the middle of column 10, 20 * 9 + 14.
    EXPECT_EQ(Classes(rig.game, 194, 0, 0, 1, 410, rig.fill), down);
    // The gap lines run the whole length of the cell area.
    for (int gap = 24; gap <= 184; gap += 20)
        EXPECT_EQ(Classes(rig.game, gap, 4, 0, 1, 401, rig.fill), std::string(401, 'W')) << gap;
    for (int gap = 24; gap <= 384; gap += 20)
        EXPECT_EQ(Classes(rig.game, 4, gap, 1, 0, 201, rig.fill), std::string(201, 'W')) << gap;
}

// Without DrawFrame the gap lines keep the marker colour, so DrawBack paints the boxes and nothing
// between them. The white gaps of the test before must come from DrawFrame, which makes it
// necessary on a surface that is not white yet.
TEST(EngineDrawing, DrawBackOfAnEmptyGridPaintsTwoHundredWhiteBoxes) {
    Rig rig;
    rig.game.Clear(Marker);
    rig.field.DrawBack();
    QImage expected = Plain(210, 410, Marker);
    for (int row = 0; row < 20; ++row)
        for (int column = 0; column < 10; ++column)
            StampBox(expected, 5 + 20 * column, 5 + 20 * row, White);
    EXPECT_TRUE(SameImage(rig.game.Image(), expected));
    int white = 0;
    for (int y = 0; y < 410; ++y)
        for (int x = 0; x < 210; ++x)
            white += rig.game.Pixel(x, y) == White;
    // Counts without the stamping helpers: 200 boxes of 361 pixels are 72200 white ones.
    EXPECT_EQ(white, 200 * 19 * 19);
}

TEST(EngineDrawing, ClearItemThenShowItemRestoresThePixels) {
    Rig rig;
    rig.game.Clear(Marker);
    // A picture with fewer than 20 rows fills the bottom of the field, so these are rows 19 and
    // 20. The cell in row 19, column 4 is both locked and covered by the item.
    SetBoard(rig.field, {"...#......", "..##......"});
    PlaceItem(rig.field, 2, 1, -2, 16); // columns 3..4, rows 17..19, over a locked cell
    rig.field.DrawBack();
    rig.field.ShowItem();
    const QImage shown = rig.game.Image().copy();

    rig.field.ClearItem();
    QImage cleared = shown.copy();
    // ClearItem paints white whatever lies below, so the locked cell under the item vanishes from
    // the screen until the item or the grid is drawn again. For the table cell in column 6, row 3,
    // the place is column 6 - 2 = 4 and row 3 + 16 = 19, so its box starts at (65, 365).
    for (const ItemCell& cell : rig.field.ItemData)
        StampBox(cleared, 20 * (cell.Column + rig.field.ItemX - 1) + 5,
                 20 * (cell.Row + rig.field.ItemY - 1) + 5, White);
    EXPECT_TRUE(SameImage(rig.game.Image(), cleared));

    rig.field.ShowItem();
    EXPECT_TRUE(SameImage(rig.game.Image(), shown));
}

TEST(EngineDrawing, PreviewWipesItsSquareAndOnlyThat) {
    Rig rig;
    ImageSurface wide(120, 120), narrow(101, 111);
    Playfield field(rig.random, PlayfieldView{nullptr, &wide, [] { return Blue; }});
    Playfield duo(rig.random, PlayfieldView{nullptr, &narrow, [] { return Blue; }});

    // An old preview and unrelated marks must all go, up to and including (110, 110).
    wide.Clear(Marker);
    // The lying line drawn first fills columns 4..7 of row 1, while the upright one drawn next
    // covers only column 5. The other three blocks stay visible if the second preview does not
    // wipe the square first.
    field.NextItemType = 0;
    field.NextItemState = 0;
    field.GetNextItemData();
    field.ShowNextItem();
    field.NextItemType = 0;
    field.NextItemState = 1;
    field.GetNextItemData();
    field.ShowNextItem();
    QImage expected = Plain(120, 120, Marker);
    for (int y = 0; y <= 110; ++y)
        for (int x = 0; x <= 110; ++x)
            Put(expected, x, y, White);
    // The preview has its own offsets: column 4 starts at x = 10 and row 1 at y = 20, so column 5
    // starts at x = 30.
    for (int y1 : {20, 40, 60, 80})
        StampBlock(expected, 30, y1, Blue); // column 5, rows 1..4
    EXPECT_TRUE(SameImage(wide.Image(), expected));

    // On the two-player surface the square runs past the right edge and is clipped.
    narrow.Clear(Marker);
    duo.NextItemType = 0;
    duo.NextItemState = 2;
    duo.GetNextItemData();
    duo.ShowNextItem();
    // The surface ends at x = 100 and y = 110, inside the wiped square, so no marker pixel may be
    // left anywhere.
    QImage narrowExpected = Plain(101, 111, White);
    for (int x1 : {10, 30, 50, 70})
        StampBlock(narrowExpected, x1, 20, Blue); // row 1, columns 4..7: x 10..88
    EXPECT_TRUE(SameImage(narrow.Image(), narrowExpected));
}

TEST(EngineDrawing, FillColourIsReadAtEveryBlock) {
    Rig rig;
    SetBoard(rig.field, Picture{".#........", "..........", "......#..#"});
    PlaceItem(rig.field, 6, 0);
    rig.field.NextItemType = 6;
    rig.field.GetNextItemData();
    rig.fill = Red;
    // The locked blocks are painted while the colour is red. The later calls ask for the colour
    // again but paint only the item and the preview, so both colours are on the screen together.
    rig.field.DrawBack();
    rig.fill = Green;
    rig.field.ShowItem();
    rig.field.ShowNextItem();
    const auto centre = [&](int column, int row) {
        return rig.game.Pixel(20 * (column - 1) + 14, 20 * (row - 1) + 14);
    };
    EXPECT_EQ(centre(2, 18), Red) << "locked blocks keep their colour";
    EXPECT_EQ(centre(5, 1), Green);
    // The preview's column 5, row 1 starts at (30, 20), and its centre is 9 pixels further each
    // way.
    EXPECT_EQ(rig.next.Pixel(39, 29), Green);
    rig.field.DrawBack();
    EXPECT_EQ(centre(2, 18), Green) << "and take the new one at the next redraw";

    // A colour that changes after every block shows the order: rows, then columns.
    int asked = 0;
    ImageSurface surface(210, 410);
    Playfield field(rig.random, PlayfieldView{&surface, nullptr, [&] {
                                                  ++asked;
                                                  return PaletteColor(asked);
                                              }});
    field.InitData();
    SetBoard(field, Picture{".#........", "..........", "......#..#"});
    field.DrawBack();
    // One question for each locked block and none for the 197 empty cells. The item is not asked
    // for either, since DrawBack leaves it out.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(surface.Pixel(34, 354), PaletteColor(1));  // row 18, column 2
    EXPECT_EQ(surface.Pixel(134, 394), PaletteColor(2)); // row 20, column 7
    EXPECT_EQ(surface.Pixel(194, 394), PaletteColor(3)); // row 20, column 10
}

TEST(EngineDrawing, MissingSurfacesOrColourDoNotStopTheGame) {
    Rig rig;
    // An empty view has neither surfaces nor a colour function. The rules must still work on the
    // grid and the item, as the values at the end show.
    Playfield field(rig.random, PlayfieldView{});
    field.InitData();
    SetBoard(field, {"##########"});
    PlaceItem(field, 0, 1);
    field.DrawFrame();
    field.DrawBack();
    field.ShowItem();
    field.ShowNextItem();
    field.MoveLeft();
    field.Rotate();
    field.FallStep();
    field.ClearItem();
    // The full bottom row is cleared and scored with nothing to paint on. The AddLine that follows
    // leaves the position and the score as they are.
    EXPECT_EQ(field.ClearLine(), 1);
    field.AddLine();
    EXPECT_EQ(field.ItemX, -1);
    EXPECT_EQ(field.ItemY, 1);
    EXPECT_EQ(field.Score, 100);

    // Without a colour source, blocks take palette entry 9.
    ImageSurface surface(210, 410);
    Playfield plain(rig.random, PlayfieldView{&surface, nullptr, {}});
    // InitData was not called for this field, and ShowItem still draws: it needs only the item's
    // cells and a surface.
    PlaceItem(plain, 6, 0);
    plain.ShowItem();
    EXPECT_EQ(surface.Pixel(94, 14), PaletteColor(9));
}

TEST(EngineDrawing, SampleGameMatchesItsGoldenImage) {
    // What the screen must show: '#' locked blocks, '@' the falling item.
    const Picture screen = {
        "..........", "..........", "..........", "..........", "..........",
        "..........", "..........", "..........", "..........", "..........",
        ".......@..", ".......@..", ".......@@.", "..........", "..........",
        "#.........", "##.......#", "###.#...##", "####.#.###", "#########.",
    };
    Rig rig;
    // The grid must hold the locked blocks only. If the '@' cells were set in it too, the item
    // would stand on occupied cells and could not move left below.
    Picture board = screen;
    for (std::string& line : board)
        for (char& c : line)
            c = c == '@' ? '.' : c;
    SetBoard(rig.field, board);
    PlaceItem(rig.field, 2, 1, 3, 10); // columns 8..9, rows 11..13
    rig.fill = Red;
    rig.field.DrawFrame();
    rig.field.DrawBack();
    // The colour changes between the two calls, so the image tells a locked block from one of the
    // item.
    rig.fill = Blue;
    rig.field.ShowItem();
    EXPECT_TRUE(SameImage(rig.game.Image(), ExpectedField(screen, Red, Blue)));

    // The falling item moves left: its old cells turn white, the locked ones stay.
    rig.field.MoveLeft();
    Picture moved = screen;
    for (int row : {10, 11, 12})
        moved[static_cast<std::size_t>(row)] = row == 12 ? "......@@.." : "......@...";
    // The locked blocks must still be red although the colour is now blue, so a move repaints the
    // item alone and not the whole grid.
    EXPECT_TRUE(SameImage(rig.game.Image(), ExpectedField(moved, Red, Blue)));
}

// The rings of the blocks on a surface drawn at a screen's scale, walked from each block's
// centre out to its four sides along every device row and column through its fill.
struct RingSurvey {
    std::set<int> Rings; // the width of every ring met, in device pixels
    std::set<int> Boxes; // the width and height of every block, border to border
    std::string Fault;   // the first walk that did not meet fill, the rings and then white
};

RingSurvey SurveyRings(const QImage& image, double scale, const std::vector<CellBox>& boxes,
                       Rgb fill) {
    RingSurvey survey;
    const auto at = [&](int x, int y) -> Rgb {
        return x < 0 || y < 0 || x >= image.width() || y >= image.height()
                   ? White
                   : image.pixel(x, y) & 0xffffffu;
    };
    // From (x, y) in steps of (dx, dy): the fill, then light grey, dark grey and black, then
    // white. Gives the device pixel where the fill ends; notes the rings.
    const auto walk = [&](int x, int y, int dx, int dy) {
        while (at(x, y) == fill)
            x += dx, y += dy;
        const int fillEnd = dx ? x - dx : y - dy;
        for (const Rgb ring : {MakeRgb(192, 192, 192), MakeRgb(128, 128, 128), Black}) {
            int width = 0;
            while (at(x, y) == ring)
                x += dx, y += dy, ++width;
            survey.Rings.insert(width);
        }
        if (at(x, y) != White && survey.Fault.empty())
            survey.Fault = "walk from the centre ends in colour " + std::to_string(at(x, y)) +
                           " at device pixel " + std::to_string(x) + "," + std::to_string(y);
        return std::pair{fillEnd, dx ? x : y};
    };
    for (const CellBox& box : boxes) {
        const auto cx = static_cast<int>(std::floor((box.X1 + 9.5) * scale));
        const auto cy = static_cast<int>(std::floor((box.Y1 + 9.5) * scale));
        const auto [fillLeft, outLeft] = walk(cx, cy, -1, 0);
        const auto [fillRight, outRight] = walk(cx, cy, 1, 0);
        const auto [fillTop, outTop] = walk(cx, cy, 0, -1);
        const auto [fillBottom, outBottom] = walk(cx, cy, 0, 1);
        survey.Boxes.insert(outRight - outLeft - 1);
        survey.Boxes.insert(outBottom - outTop - 1);
        // Every row and column through the fill meets its rings at the same place.
        for (int y = fillTop; y <= fillBottom; ++y)
            for (const int dx : {-1, 1}) {
                const auto [end, out] = walk(cx, y, dx, 0);
                if (end != (dx < 0 ? fillLeft : fillRight) || out != (dx < 0 ? outLeft : outRight))
                    survey.Fault = "a ragged side in device row " + std::to_string(y);
            }
        for (int x = fillLeft; x <= fillRight; ++x)
            for (const int dy : {-1, 1}) {
                const auto [end, out] = walk(x, cy, 0, dy);
                if (end != (dy < 0 ? fillTop : fillBottom) || out != (dy < 0 ? outTop : outBottom))
                    survey.Fault = "a ragged side in device column " + std::to_string(x);
            }
    }
    return survey;
}

} // namespace

// On a screen scaled by 1.25, 1.5, 1.75 or 2 every ring of every block, on the field and in
// both previews, is the same whole number of device pixels on all four sides: no block shows
// a 2/1/2 ring, as a 1x image scaled up to 1.5x would.
TEST(EngineDrawing, ScaledSurfacesKeepEveryRingOneWidth) {
    InitItemTable();
    Picture full(20, std::string(10, '#'));
    std::vector<CellBox> fieldBoxes, previewBoxes;
    for (int row = 1; row <= 20; ++row)
        for (int column = 1; column <= 10; ++column)
            fieldBoxes.push_back(FieldCellBox(column, row));
    for (int row = 1; row <= 4; ++row)
        for (int column = 4; column <= 7; ++column)
            previewBoxes.push_back(PreviewCellBox(column, row));

    for (const double scale : {1.0, 1.25, 1.5, 1.75, 2.0}) {
        const int ring = static_cast<int>(std::lround(scale));
        ScriptedRandom random;
        ImageSurface game(210, 410, scale), next(111, 111, scale), narrow(101, 111, scale);
        Playfield field(random, PlayfieldView{&game, &next, [] { return Red; }});
        field.InitData();
        SetBoard(field, full);
        field.DrawFrame();
        field.DrawBack();
        for (const CellBox& box : previewBoxes) {
            DrawBlock(next, box, Red);
            DrawBlock(narrow, box, Red);
        }
        for (const auto& [surface, boxes] :
             {std::pair{&game, &fieldBoxes}, std::pair{&next, &previewBoxes},
              std::pair{&narrow, &previewBoxes}}) {
            EXPECT_EQ(surface->Image().size(),
                      QSize(static_cast<int>(std::lround(surface->Width() * scale + 0.01)),
                            static_cast<int>(std::lround(surface->Height() * scale + 0.01))));
            const RingSurvey survey = SurveyRings(surface->Image(), scale, *boxes, Red);
            EXPECT_EQ(survey.Fault, "") << "scale " << scale;
            EXPECT_EQ(survey.Rings, std::set<int>{ring}) << "scale " << scale;
            // Twenty pixels are a whole number of device pixels at these scales, so every
            // block is also the same size.
            EXPECT_EQ(survey.Boxes.size(), 1u) << "scale " << scale;
        }
    }
}

// At 2x a pixel is two by two device pixels, so the game at 2x is its 1x picture doubled.
TEST(EngineDrawing, DoubledSurfaceIsTheOneTimesPictureDoubled) {
    InitItemTable();
    const Picture board = {
        "..........", "..........", "..........", "..........", "..........",
        "..........", "..........", "..........", "..........", "..........",
        "..........", "..........", "..........", "..........", "..........",
        "#.........", "##.......#", "###.#...##", "####.#.###", "#########.",
    };
    ScriptedRandom random;
    ImageSurface one(210, 410), two(210, 410, 2.0);
    for (ImageSurface* surface : {&one, &two}) {
        surface->Clear(Marker);
        Playfield field(random, PlayfieldView{surface, nullptr, [] { return Red; }});
        field.InitData();
        SetBoard(field, board);
        PlaceItem(field, 2, 1, 3, 10);
        field.DrawFrame();
        field.DrawBack();
        field.ShowItem();
        field.MoveLeft();
    }
    EXPECT_TRUE(SameImage(two.Image(), one.Image().scaled(420, 820)));
}
