// Reads a screenshot of the single-player window after F5 and checks what a player sees:
// the playfield frame, the falling item's blocks and the preview's four blocks.
// Usage: e2e_shot_check shot.png windowX windowY windowHeight
#include <QColor>
#include <QImage>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int ClientHeight = 453;
const QRgb Black = qRgb(0, 0, 0), White = qRgb(255, 255, 255);
const QRgb DarkGrey = qRgb(128, 128, 128), LightGrey = qRgb(192, 192, 192);
const QRgb Blue = qRgb(0, 0, 255);

bool Ring(const QImage& shot, int x1, int y1, int x2, int y2, QRgb colour) {
    for (int x = x1; x <= x2; ++x)
        if (shot.pixel(x, y1) != colour || shot.pixel(x, y2) != colour)
            return false;
    for (int y = y1; y <= y2; ++y)
        if (shot.pixel(x1, y) != colour || shot.pixel(x2, y) != colour)
            return false;
    return true;
}

// A block: black border, dark grey ring, light grey ring, then a 13 x 13 blue square.
bool Block(const QImage& shot, int x1, int y1) {
    const int x2 = x1 + 18, y2 = y1 + 18;
    if (!Ring(shot, x1, y1, x2, y2, Black) ||
        !Ring(shot, x1 + 1, y1 + 1, x2 - 1, y2 - 1, DarkGrey) ||
        !Ring(shot, x1 + 2, y1 + 2, x2 - 2, y2 - 2, LightGrey))
        return false;
    for (int y = y1 + 3; y <= y2 - 3; ++y)
        for (int x = x1 + 3; x <= x2 - 3; ++x)
            if (shot.pixel(x, y) != Blue)
                return false;
    return true;
}

int Fail(const char* what) {
    std::fprintf(stderr, "screenshot check failed: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 5)
        return Fail("usage: e2e_shot_check shot.png windowX windowY windowHeight");
    QImage shot(QString::fromLocal8Bit(argv[1]));
    if (shot.isNull())
        return Fail("cannot read the screenshot");
    shot = shot.convertToFormat(QImage::Format_RGB32);
    const int windowX = std::atoi(argv[2]), windowY = std::atoi(argv[3]);
    const int menuBar = std::atoi(argv[4]) - ClientHeight;
    // The client area starts below the menu bar.
    const int clientX = windowX, clientY = windowY + menuBar;
    if (clientX < 0 || clientY < 0 || clientX + 356 > shot.width() ||
        clientY + ClientHeight > shot.height())
        return Fail("the window is not wholly on the screen");

    // GameArea lies at (20, 20); its frame runs from (3, 3) to (205, 405).
    const int fieldX = clientX + 20, fieldY = clientY + 20;
    if (!Ring(shot, fieldX + 3, fieldY + 3, fieldX + 205, fieldY + 405, Black))
        return Fail("no black 203 x 403 frame outline on the playfield");
    if (shot.pixel(fieldX + 4, fieldY + 4) != White || shot.pixel(fieldX + 2, fieldY + 2) != White)
        return Fail("the frame is not on white");

    int fieldBlocks = 0;
    for (int row = 1; row <= 20; ++row)
        for (int column = 1; column <= 10; ++column)
            fieldBlocks += Block(shot, fieldX + 5 + 20 * (column - 1), fieldY + 5 + 20 * (row - 1));
    // An empty start level: only the falling item's four blocks, possibly above the frame
    // top while it is still coming in.
    if (fieldBlocks < 1 || fieldBlocks > 4)
        return Fail("the falling item's blocks are not on the playfield");

    // NextArea lies at (240, 60); shape-table column 4 starts at x 10, row 1 at y 20.
    const int nextX = clientX + 240, nextY = clientY + 60;
    int nextBlocks = 0;
    for (int row = 1; row <= 4; ++row)
        for (int column = 4; column <= 7; ++column)
            nextBlocks += Block(shot, nextX + 10 + 20 * (column - 4), nextY + 20 + 20 * (row - 1));
    if (nextBlocks != 4)
        return Fail("the preview does not show four blocks");

    std::printf("frame found, %d blocks of the falling item, preview with 4 blocks\n", fieldBlocks);
    return 0;
}
