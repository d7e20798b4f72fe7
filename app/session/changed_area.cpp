#include "app/session/changed_area.h"

#include <cstring>

namespace changed_area {

namespace {

const quint32 *row(const QImage &image, int y)
{
    return reinterpret_cast<const quint32 *>(image.constScanLine(y));
}

bool rows_equal(const QImage &a, const QImage &b, int y)
{
    return std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.width()) * 4) == 0;
}

} // namespace

QRect between(const QImage &previous, const QImage &next)
{
    if (previous.isNull() || next.isNull() || previous.size() != next.size()
        || previous.format() != next.format() || next.depth() != 32)
        return {};
    const int h = next.height();
    const int w = next.width();
    int top = 0;
    while (top < h && rows_equal(previous, next, top))
        ++top;
    if (top == h)
        return {};
    int bottom = h - 1;
    while (bottom > top && rows_equal(previous, next, bottom))
        --bottom;
    int left = w;
    int right = -1;
    for (int y = top; y <= bottom; ++y) {
        const quint32 *a = row(previous, y);
        const quint32 *b = row(next, y);
        int x = 0;
        while (x < left && a[x] == b[x])
            ++x;
        left = std::min(left, x);
        int r = w - 1;
        while (r > right && a[r] == b[r])
            --r;
        right = std::max(right, r);
    }
    if (right < left)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace changed_area
