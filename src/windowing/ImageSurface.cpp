/*
 * Draws by writing pixels directly into the rows of a 32-bit image. Both corners of a rectangle
 * are inclusive, so an outline is four fills one pixel thick. Fills and clears end by passing the
 * altered area to Changed, where a subclass can react.
 */
#include "windowing/ImageSurface.h"

#include <algorithm>
#include <utility>

ImageSurface::ImageSurface(int width, int height)
    : m_image(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32) {
    m_image.fill(QColor(255, 255, 255));
}

void ImageSurface::FillRect(int x1, int y1, int x2, int y2, Rgb colour) {
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    const int left = std::max(x1, 0);
    const int top = std::max(y1, 0);
    const int right = std::min(x2, m_image.width() - 1);
    const int bottom = std::min(y2, m_image.height() - 1);
    // A rectangle wholly outside ends up reversed: x from 12 to 15 on a width of 10 gives left 12,
    // right 9. Nothing is drawn or reported.
    if (left > right || top > bottom)
        return;
    const QRgb pixel = 0xff000000u | colour;
    // One look-up of the pixels per rectangle; scanLine() would check for sharing per row.
    uchar* const bits = m_image.bits();
    const qsizetype stride = m_image.bytesPerLine();
    for (int y = top; y <= bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
        // std::fill stops before its end pointer, hence the + 1: left 2 and right 4 write pixels
        // 2, 3 and 4.
        std::fill(line + left, line + right + 1, pixel);
    }
    Changed(QRect(QPoint(left, top), QPoint(right, bottom)));
}

void ImageSurface::OutlineRect(int x1, int y1, int x2, int y2, Rgb colour) {
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    FillRect(x1, y1, x2, y1, colour);
    FillRect(x1, y2, x2, y2, colour);
    FillRect(x1, y1, x1, y2, colour);
    FillRect(x2, y1, x2, y2, colour);
}

Rgb ImageSurface::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return White;
    return m_image.pixel(x, y) & 0xffffffu;
}

void ImageSurface::Clear(Rgb colour) {
    m_image.fill(QColor::fromRgb(0xff000000u | colour));
    Changed(m_image.rect());
}
