#include "components/os_bridge/frame_converter.h"

#include <algorithm>
#include <cmath>

#include <libyuv/convert_from_argb.h>
#include <libyuv/scale.h>
#include <libyuv/scale_argb.h>

namespace os_bridge {

void scaled_size(int width, int height, double scale, int &out_width, int &out_height)
{
    // Operators refuse larger pictures, so a screen above the budget is scaled down further.
    const double pixels = double(width) * height * scale * scale;
    if (pixels > double(MAX_DECODED_PIXELS)) {
        scale *= std::sqrt(double(MAX_DECODED_PIXELS) / pixels);
    }
    out_width = std::max(2, int(std::floor(width * scale)) & ~1);
    out_height = std::max(2, int(std::floor(height * scale)) & ~1);
}

I420View FrameConverter::_full_size(int width, int height)
{
    const int chroma_w = (width + 1) / 2;
    const int chroma_h = (height + 1) / 2;
    const std::size_t luma = std::size_t(width) * height;
    const std::size_t chroma = std::size_t(chroma_w) * chroma_h;
    m_scratch.resize(luma + 2 * chroma);
    std::uint8_t *y = m_scratch.data();
    return I420View{y, y + luma, y + luma + chroma, width, chroma_w, chroma_w, width, height};
}

void FrameConverter::to_i420(const CapturedFrame &src, const I420View &dst)
{
    // libyuv's "ARGB" is B, G, R, A in memory: the X server's 32-bit little-endian layout.
    if (src.width == dst.width && src.height == dst.height) {
        libyuv::ARGBToI420(src.bgrx, src.stride, dst.y, dst.stride_y, dst.u, dst.stride_u, dst.v,
            dst.stride_v, src.width, src.height);
        return;
    }
    // Convert first, then scale: the I420 planes are 1.5 bytes a pixel against BGRX's 4.
    const I420View full = _full_size(src.width, src.height);
    libyuv::ARGBToI420(src.bgrx, src.stride, full.y, full.stride_y, full.u, full.stride_u, full.v,
        full.stride_v, src.width, src.height);
    libyuv::I420Scale(full.y, full.stride_y, full.u, full.stride_u, full.v, full.stride_v,
        src.width, src.height, dst.y, dst.stride_y, dst.u, dst.stride_u, dst.v, dst.stride_v,
        dst.width, dst.height, libyuv::kFilterBilinear);
}

std::int64_t FrameConverter::update_i420(
    const CapturedFrame &src, const QVector<QRect> &damage, const I420View &dst)
{
    const bool scaled = src.width != dst.width || src.height != dst.height;
    const I420View full = scaled ? _full_size(src.width, src.height) : dst;
    std::int64_t converted = 0;
    for (const QRect &r : damage) {
        // Widened to even edges: each chroma sample is the average of its own 2 x 2 pixels, so
        // a part converts exactly as the same part of the whole picture.
        const int x0 = std::max(0, r.x() & ~1);
        const int y0 = std::max(0, r.y() & ~1);
        const int x1 = std::min(src.width, (r.x() + r.width() + 1) & ~1);
        const int y1 = std::min(src.height, (r.y() + r.height() + 1) & ~1);
        if (x1 <= x0 || y1 <= y0) {
            continue;
        }
        libyuv::ARGBToI420(src.bgrx + std::size_t(y0) * src.stride + std::size_t(x0) * 4,
            src.stride, full.y + std::size_t(y0) * full.stride_y + x0, full.stride_y,
            full.u + std::size_t(y0 / 2) * full.stride_u + x0 / 2, full.stride_u,
            full.v + std::size_t(y0 / 2) * full.stride_v + x0 / 2, full.stride_v, x1 - x0, y1 - y0);
        converted += std::int64_t(x1 - x0) * (y1 - y0);
    }
    if (scaled && converted > 0) {
        libyuv::I420Scale(full.y, full.stride_y, full.u, full.stride_u, full.v, full.stride_v,
            src.width, src.height, dst.y, dst.stride_y, dst.u, dst.stride_u, dst.v, dst.stride_v,
            dst.width, dst.height, libyuv::kFilterBilinear);
    }
    return converted;
}

CapturedFrame FrameConverter::scaled_bgrx(const CapturedFrame &src, int width, int height)
{
    if (src.width == width && src.height == height) {
        return src;
    }
    CapturedFrame scaled = src;
    scaled.width = width;
    scaled.height = height;
    scaled.stride = width * 4;
    m_scratch.resize(std::size_t(scaled.stride) * height);
    libyuv::ARGBScale(src.bgrx, src.stride, src.width, src.height, m_scratch.data(), scaled.stride,
        width, height, libyuv::kFilterBilinear);
    scaled.bgrx = m_scratch.data();
    return scaled;
}

} // namespace os_bridge
