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

void FrameConverter::to_i420(const CapturedFrame &src, const I420View &dst)
{
    // libyuv's "ARGB" is B, G, R, A in memory: the X server's 32-bit little-endian layout.
    if (src.width == dst.width && src.height == dst.height) {
        libyuv::ARGBToI420(src.bgrx, src.stride, dst.y, dst.stride_y, dst.u, dst.stride_u, dst.v,
            dst.stride_v, src.width, src.height);
        return;
    }
    // Convert first, then scale: the I420 planes are 1.5 bytes a pixel against BGRX's 4.
    const int chroma_w = (src.width + 1) / 2;
    const int chroma_h = (src.height + 1) / 2;
    const std::size_t luma = std::size_t(src.width) * src.height;
    const std::size_t chroma = std::size_t(chroma_w) * chroma_h;
    m_scratch.resize(luma + 2 * chroma);
    std::uint8_t *y = m_scratch.data();
    std::uint8_t *u = y + luma;
    std::uint8_t *v = u + chroma;
    libyuv::ARGBToI420(
        src.bgrx, src.stride, y, src.width, u, chroma_w, v, chroma_w, src.width, src.height);
    libyuv::I420Scale(y, src.width, u, chroma_w, v, chroma_w, src.width, src.height, dst.y,
        dst.stride_y, dst.u, dst.stride_u, dst.v, dst.stride_v, dst.width, dst.height,
        libyuv::kFilterBilinear);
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
