// Reads the playfields of a game window from a screenshot: for each field, one line
// "count leftColumn topRow bottomRow shape", where shape lists the occupied cells as
// column,row relative to the top left occupied column and row, in reading order ("-" for
// none). A cell is occupied when its middle is not white.
// Usage: e2e_field_cells shot.png clientX clientY fieldX,fieldY [fieldX,fieldY...]
//   The field positions are those of the drawing surfaces in the client area.
#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char* argv[]) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: e2e_field_cells shot.png clientX clientY x,y...\n");
        return 2;
    }
    const QImage shot =
        QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    if (shot.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const int clientX = std::atoi(argv[2]), clientY = std::atoi(argv[3]);
    for (int f = 4; f < argc; ++f) {
        int fieldX = 0, fieldY = 0;
        if (std::sscanf(argv[f], "%d,%d", &fieldX, &fieldY) != 2)
            return 2;
        std::vector<std::pair<int, int>> cells; // row, column
        for (int row = 1; row <= 20; ++row)
            for (int column = 1; column <= 10; ++column) {
                // The cell boxes start 5 px into the surface, one every 20 px.
                const int x = clientX + fieldX + 5 + 20 * (column - 1) + 9;
                const int y = clientY + fieldY + 5 + 20 * (row - 1) + 9;
                if (x < shot.width() && y < shot.height() &&
                    shot.pixel(x, y) != qRgb(255, 255, 255))
                    cells.emplace_back(row, column);
            }
        int left = INT_MAX, top = INT_MAX, bottom = 0;
        for (const auto& [row, column] : cells) {
            left = std::min(left, column);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
        }
        std::string shape;
        for (const auto& [row, column] : cells)
            shape += (shape.empty() ? "" : ";") + std::to_string(column - left) + "," +
                     std::to_string(row - top);
        std::printf("%zu %d %d %d %s\n", cells.size(), cells.empty() ? 0 : left,
                    cells.empty() ? 0 : top, bottom, shape.empty() ? "-" : shape.c_str());
    }
    return 0;
}
