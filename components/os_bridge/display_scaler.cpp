#include "components/os_bridge/display_scaler.h"

#include <algorithm>

#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>
#include <libyuv/scale_rgb.h>

namespace os_bridge {

namespace {

// libyuv's "ARGB" is B, G, R, A in memory: what the screen takes as RGB32.
void i420_to_bgrx(const I420Planes &src, const QRect &r, std::uint8_t *dst, int dst_stride)
{
    // Rectangles start on even pixels, so each chroma sample stays with its own 2 x 2 pixels
    // and a part comes out exactly as the same part of a whole conversion.
    const int x = r.x() & ~1;
    const int y = r.y() & ~1;
    const int width = std::min(src.width, r.x() + r.width()) - x;
    const int height = std::min(src.height, r.y() + r.height()) - y;
    if (width <= 0 || height <= 0) {
        return;
    }
    const auto convert = src.full_range ? libyuv::J420ToARGB : libyuv::I420ToARGB;
    convert(src.y + std::size_t(y) * src.stride_y + x, src.stride_y,
        src.u + std::size_t(y / 2) * src.stride_u + x / 2, src.stride_u,
        src.v + std::size_t(y / 2) * src.stride_v + x / 2, src.stride_v,
        dst + std::size_t(y) * dst_stride + std::size_t(x) * 4, dst_stride, width, height);
}

// The rectangles to convert for a picture that lacks stale and changed: the same part is often
// in both (a video plays in one place), so a rectangle inside another one is left out.
QVector<QRect> to_convert(const QVector<QRect> &stale, const QVector<QRect> &changed)
{
    QVector<QRect> all = stale + changed;
    QVector<QRect> kept;
    for (int i = 0; i < all.size(); ++i) {
        bool inside = false;
        for (int j = 0; j < all.size() && !inside; ++j) {
            // Of two equal rectangles the first is kept.
            inside = j != i && all[j].contains(all[i]) && (all[j] != all[i] || j < i);
        }
        if (!inside) {
            kept.push_back(all[i]);
        }
    }
    return kept;
}

} // namespace

void DisplayScaler::fit(
    int width, int height, int box_width, int box_height, int &out_width, int &out_height)
{
    out_width = width;
    out_height = height;
    if (box_width <= 0 || box_height <= 0 || width <= 0 || height <= 0) {
        return;
    }
    const std::int64_t by_height = std::int64_t(box_height) * width / height;
    if (by_height <= box_width) {
        out_width = int(by_height);
        out_height = box_height;
    } else {
        out_width = box_width;
        out_height = int(std::int64_t(box_width) * height / width);
    }
    out_width = std::max(1, out_width);
    out_height = std::max(1, out_height);
}

void DisplayScaler::set_box(int width, int height)
{
    m_box_width = width;
    m_box_height = height;
}

std::uint8_t *DisplayScaler::_whole_picture(int width, int height, DecodedImage &out)
{
    PicturePool::Staleness stale;
    QByteArray &bytes = m_pool.acquire(width, height, stale);
    m_pool.written({}, true);
    // Taken while the pool's copy is the only one: data() on a shared array would copy it.
    auto *pixels = reinterpret_cast<std::uint8_t *>(bytes.data());
    out.width = width;
    out.height = height;
    out.bgrx = true;
    out.rgb = bytes;
    out.partial = true;
    out.changed = {QRect(0, 0, width, height)};
    return pixels;
}

void DisplayScaler::_convert_changes(
    const I420Planes &planes, const QVector<QRect> &changed, DecodedImage &out)
{
    const int width = planes.width;
    const int height = planes.height;
    out.width = width;
    out.height = height;
    out.bgrx = true;
    out.partial = true;
    out.changed = changed;
    const QByteArray *latest = m_pool.latest();
    if (changed.isEmpty() && latest != nullptr) {
        // A still frame: the picture shown last is still right, and nothing is converted.
        out.rgb = *latest;
        return;
    }
    PicturePool::Staleness stale;
    QByteArray &bytes = m_pool.acquire(width, height, stale);
    auto *dst = reinterpret_cast<std::uint8_t *>(bytes.data());
    if (stale.whole) {
        i420_to_bgrx(planes, QRect(0, 0, width, height), dst, width * 4);
    } else {
        for (const QRect &r : to_convert(stale.rects, changed)) {
            i420_to_bgrx(planes, r, dst, width * 4);
        }
    }
    m_pool.written(changed, false);
    out.rgb = bytes;
}

void DisplayScaler::from_i420(
    const I420Planes &in, const QVector<QRect> *changed, DecodedImage &out)
{
    int width = 0;
    int height = 0;
    fit(in.width, in.height, m_box_width, m_box_height, width, height);
    if (width == in.width && height == in.height) {
        if (changed != nullptr) {
            _convert_changes(in, *changed, out);
        } else {
            i420_to_bgrx(
                in, QRect(0, 0, width, height), _whole_picture(width, height, out), width * 4);
        }
        return;
    }
    const int chroma_w = (width + 1) / 2;
    const int chroma_h = (height + 1) / 2;
    m_scaled.resize(std::size_t(width) * height + 2 * std::size_t(chroma_w) * chroma_h);
    std::uint8_t *y = m_scaled.data();
    std::uint8_t *u = y + std::size_t(width) * height;
    std::uint8_t *v = u + std::size_t(chroma_w) * chroma_h;
    libyuv::I420Scale(in.y, in.stride_y, in.u, in.stride_u, in.v, in.stride_v, in.width, in.height,
        y, width, u, chroma_w, v, chroma_w, width, height, libyuv::kFilterBilinear);
    const I420Planes scaled{y, u, v, width, chroma_w, chroma_w, width, height, in.full_range};
    i420_to_bgrx(scaled, QRect(0, 0, width, height), _whole_picture(width, height, out), width * 4);
}

void DisplayScaler::from_rgb(const DecodedImage &rgb, DecodedImage &out)
{
    int width = 0;
    int height = 0;
    fit(rgb.width, rgb.height, m_box_width, m_box_height, width, height);
    const auto *src = reinterpret_cast<const std::uint8_t *>(rgb.rgb.constData());
    int src_stride = rgb.width * 3;
    if (width != rgb.width || height != rgb.height) {
        // Scaled while still 3 bytes a pixel; scaling 4-byte pixels would blend the unused
        // byte as well, which must stay 255.
        m_scaled.resize(std::size_t(width) * height * 3);
        libyuv::RGBScale(src, src_stride, rgb.width, rgb.height, m_scaled.data(), width * 3, width,
            height, libyuv::kFilterBilinear);
        src = m_scaled.data();
        src_stride = width * 3;
    }
    libyuv::RAWToARGB(
        src, src_stride, _whole_picture(width, height, out), width * 4, width, height);
}

} // namespace os_bridge
