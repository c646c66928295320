// Reads the blocks in a screenshot and measures their rings: from each side of every block's
// blue fill, along every row and column through it, the light grey, dark grey and black
// rings. Prints "blocks N rings W..." (every ring width met) and "sizes S..." (every fill
// size); exits 0 when there are blocks, every ring of every block has the same width and
// every fill is the same square.
// Usage: e2e_ring_check shot.png [x y width height]
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

const QRgb Blue = qRgb(0, 0, 255);
const QRgb Rings[] = {qRgb(192, 192, 192), qRgb(128, 128, 128), qRgb(0, 0, 0)};

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: e2e_ring_check shot.png [x y width height]\n");
        return 2;
    }
    const QImage shot =
        QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    if (shot.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const QRect area = argc == 6 ? QRect(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                                         std::atoi(argv[5])) &
                                       shot.rect()
                                 : shot.rect();
    const auto at = [&](int x, int y) {
        return area.contains(x, y) ? shot.pixel(x, y) : qRgb(255, 255, 255);
    };
    std::set<int> rings, sizes;
    std::vector<bool> seen(static_cast<std::size_t>(shot.width()) * shot.height());
    int blocks = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (at(x, y) != Blue || seen[static_cast<std::size_t>(y) * shot.width() + x])
                continue;
            // The top-left corner of a fill square not seen yet: its extent.
            int right = x, bottom = y;
            while (at(right + 1, y) == Blue)
                ++right;
            while (at(x, bottom + 1) == Blue)
                ++bottom;
            for (int fy = y; fy <= bottom; ++fy)
                for (int fx = x; fx <= right; ++fx)
                    seen[static_cast<std::size_t>(fy) * shot.width() + fx] = true;
            ++blocks;
            sizes.insert(right - x + 1);
            sizes.insert(bottom - y + 1);
            const auto walk = [&](int px, int py, int dx, int dy) {
                for (const QRgb ring : Rings) {
                    int width = 0;
                    while (at(px, py) == ring)
                        px += dx, py += dy, ++width;
                    rings.insert(width);
                }
            };
            for (int fy = y; fy <= bottom; ++fy) {
                walk(x - 1, fy, -1, 0);
                walk(right + 1, fy, 1, 0);
            }
            for (int fx = x; fx <= right; ++fx) {
                walk(fx, y - 1, 0, -1);
                walk(fx, bottom + 1, 0, 1);
            }
        }
    std::printf("blocks %d rings", blocks);
    for (const int width : rings)
        std::printf(" %d", width);
    std::printf(" sizes");
    for (const int size : sizes)
        std::printf(" %d", size);
    std::printf("\n");
    return blocks > 0 && rings.size() == 1 && *rings.begin() > 0 && sizes.size() == 1 ? 0 : 1;
}
