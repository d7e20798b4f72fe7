#include "components/os_bridge/picture_difference.h"

#include <algorithm>
#include <cstring>

namespace os_bridge {

namespace {

constexpr int WORD = 8;

std::uint64_t word_at(const std::uint8_t *p)
{
    std::uint64_t w = 0;
    std::memcpy(&w, p, WORD);
    return w;
}

// Where two rows first differ, eight bytes at a time; length when they do not.
int first_difference(const std::uint8_t *a, const std::uint8_t *b, int length)
{
    int i = 0;
    while (i + WORD <= length && word_at(a + i) == word_at(b + i)) {
        i += WORD;
    }
    while (i < length && a[i] == b[i]) {
        ++i;
    }
    return i;
}

// One past where two rows last differ, at or after from.
int end_of_difference(const std::uint8_t *a, const std::uint8_t *b, int from, int length)
{
    int i = length;
    while (i - WORD >= from && word_at(a + i - WORD) == word_at(b + i - WORD)) {
        i -= WORD;
    }
    while (i > from && a[i - 1] == b[i - 1]) {
        --i;
    }
    return i;
}

// Widens [lo, hi) (picture pixels, scale of them a sample) by where two rows of length samples
// differ. Only the parts outside the span so far are looked at, each compared whole first: a
// still row costs one compare, and so does a row of a band already known to change throughout.
void widen_by_row(
    const std::uint8_t *a, const std::uint8_t *b, int length, int scale, int &lo, int &hi)
{
    if (lo >= hi) {
        if (std::memcmp(a, b, std::size_t(length)) == 0) {
            return;
        }
        const int first = first_difference(a, b, length);
        lo = first * scale;
        hi = end_of_difference(a, b, first, length) * scale;
        return;
    }
    const int left = std::min(length, lo / scale);
    const int right = std::min(length, (hi + scale - 1) / scale);
    if (left > 0 && std::memcmp(a, b, std::size_t(left)) != 0) {
        lo = first_difference(a, b, left) * scale;
    }
    if (right < length && std::memcmp(a + right, b + right, std::size_t(length - right)) != 0) {
        hi = end_of_difference(a, b, right, length) * scale;
    }
}

struct Plane
{
    const std::uint8_t *before;
    const std::uint8_t *after;
    int stride_before;
    int stride_after;
    int width;
    int rows;
    int scale; // picture pixels per sample
};

// Widens [lo, hi) by the columns that differ in rows [y0, y1) of the picture; stops once it
// spans the whole width, which is where a busy screen gets at its first row.
void band_span(const Plane &plane, int y0, int y1, int picture_width, int &lo, int &hi)
{
    for (int y = y0 / plane.scale; y < std::min(plane.rows, (y1 + plane.scale - 1) / plane.scale)
         && (lo > 0 || hi < picture_width);
         ++y) {
        widen_by_row(plane.before + std::size_t(y) * plane.stride_before,
            plane.after + std::size_t(y) * plane.stride_after, plane.width, plane.scale, lo, hi);
    }
}

} // namespace

QVector<QRect> changed_blocks(const I420Planes &before, const I420Planes &after)
{
    const int width = after.width;
    const int height = after.height;
    const int chroma_width = (width + 1) / 2;
    const int chroma_rows = (height + 1) / 2;
    const Plane planes[] = {
        {before.y, after.y, before.stride_y, after.stride_y, width, height, 1},
        {before.u, after.u, before.stride_u, after.stride_u, chroma_width, chroma_rows, 2},
        {before.v, after.v, before.stride_v, after.stride_v, chroma_width, chroma_rows, 2},
    };
    QVector<QRect> changed;
    for (int y0 = 0; y0 < height; y0 += DIFFERENCE_BLOCK) {
        const int y1 = std::min(height, y0 + DIFFERENCE_BLOCK);
        int lo = width;
        int hi = 0;
        for (const Plane &plane : planes) {
            band_span(plane, y0, y1, width, lo, hi);
        }
        if (lo >= hi) {
            continue;
        }
        lo = lo / DIFFERENCE_BLOCK * DIFFERENCE_BLOCK;
        hi = std::min(width, (hi + DIFFERENCE_BLOCK - 1) / DIFFERENCE_BLOCK * DIFFERENCE_BLOCK);
        QRect band(lo, y0, hi - lo, y1 - y0);
        // A run of rows that change over the same columns (a window, a video) is one rectangle.
        if (!changed.isEmpty() && changed.back().left() == band.left()
            && changed.back().right() == band.right() && changed.back().bottom() + 1 == y0) {
            changed.back().setBottom(band.bottom());
        } else {
            changed.push_back(band);
        }
    }
    return changed;
}

} // namespace os_bridge
