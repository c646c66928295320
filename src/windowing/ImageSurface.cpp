#include "windowing/ImageSurface.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// A ring is rounded once for the whole scale, never for each edge, and is never thinner
// than one device pixel.
int RingFor(double scale) {
    return std::max(1, static_cast<int>(std::lround(scale)));
}
} // namespace

ImageSurface::ImageSurface(int width, int height, double scale)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_scale(scale > 0 ? scale : 1.0),
      m_ring(RingFor(m_scale)),
      m_image(static_cast<int>(DeviceEdge(m_width)), static_cast<int>(DeviceEdge(m_height)),
              QImage::Format_RGB32) {
    m_image.setDevicePixelRatio(m_scale);
    m_image.fill(QColor(255, 255, 255));
}

long long ImageSurface::DeviceEdge(long long x) const {
    if (m_scale == 1.0)
        return x;
    return static_cast<long long>(std::floor(static_cast<double>(x) * m_scale + 0.5));
}

void ImageSurface::FillRect(int x1, int y1, int x2, int y2, Rgb colour) {
    Paint(x1, y1, x2, y2, 0, colour, false);
}

void ImageSurface::OutlineRect(int x1, int y1, int x2, int y2, Rgb colour) {
    Paint(x1, y1, x2, y2, 0, colour, true);
}

// At scale 1 a ring is a pixel, and the rectangle shrunk by pixels is drawn as any other, so
// that what watches the plain calls sees every rectangle.
void ImageSurface::FillInside(int x1, int y1, int x2, int y2, int rings, Rgb colour) {
    if (m_scale == 1.0)
        Surface::FillInside(x1, y1, x2, y2, rings, colour);
    else
        Paint(x1, y1, x2, y2, rings, colour, false);
}

void ImageSurface::OutlineInside(int x1, int y1, int x2, int y2, int rings, Rgb colour) {
    if (m_scale == 1.0)
        Surface::OutlineInside(x1, y1, x2, y2, rings, colour);
    else
        Paint(x1, y1, x2, y2, rings, colour, true);
}

void ImageSurface::Paint(int x1, int y1, int x2, int y2, int rings, Rgb colour, bool outline) {
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // Device edges, right and bottom exclusive; 64 bits hold any int corner and its edge. The
    // size is rounded on its own, not as the difference of two rounded edges, so that boxes of
    // one size are one size on the device wherever they stand.
    const long long inset = static_cast<long long>(rings) * m_ring;
    long long left = DeviceEdge(x1);
    long long top = DeviceEdge(y1);
    const long long right = left + DeviceEdge(x2 - static_cast<long long>(x1) + 1) - inset;
    const long long bottom = top + DeviceEdge(y2 - static_cast<long long>(y1) + 1) - inset;
    left += inset;
    top += inset;
    if (left >= right || top >= bottom)
        return;
    if (!outline) {
        FillDevice(left, top, right, bottom, colour);
        return;
    }
    FillDevice(left, top, right, std::min(top + m_ring, bottom), colour);
    FillDevice(left, std::max(bottom - m_ring, top), right, bottom, colour);
    FillDevice(left, top, std::min(left + m_ring, right), bottom, colour);
    FillDevice(std::max(right - m_ring, left), top, right, bottom, colour);
}

void ImageSurface::FillDevice(long long left, long long top, long long right, long long bottom,
                              Rgb colour) {
    const int l = static_cast<int>(std::max(left, 0LL));
    const int t = static_cast<int>(std::max(top, 0LL));
    const int r = static_cast<int>(std::min<long long>(right, m_image.width()));
    const int b = static_cast<int>(std::min<long long>(bottom, m_image.height()));
    if (l >= r || t >= b)
        return;
    const QRgb pixel = 0xff000000u | colour;
    // One look-up of the pixels per rectangle; scanLine() would check for sharing per row.
    uchar* const bits = m_image.bits();
    const qsizetype stride = m_image.bytesPerLine();
    for (int y = t; y < b; ++y) {
        auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
        std::fill(line + l, line + r, pixel);
    }
    Changed(QRect(QPoint(l, t), QPoint(r - 1, b - 1)));
}

Rgb ImageSurface::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return White;
    const auto dx = static_cast<int>(DeviceEdge(x));
    const auto dy = static_cast<int>(DeviceEdge(y));
    if (dx >= m_image.width() || dy >= m_image.height())
        return White;
    return m_image.pixel(dx, dy) & 0xffffffu;
}

void ImageSurface::Clear(Rgb colour) {
    m_image.fill(QColor::fromRgb(0xff000000u | colour));
    Changed(m_image.rect());
}

void ImageSurface::SetScale(double scale) {
    if (scale <= 0 || scale == m_scale)
        return;
    m_scale = scale;
    m_ring = RingFor(scale);
    const QSize size(static_cast<int>(DeviceEdge(m_width)), static_cast<int>(DeviceEdge(m_height)));
    m_image = m_image.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    m_image.setDevicePixelRatio(scale);
}
