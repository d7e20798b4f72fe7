#include "components/os_bridge/display_scaler.h"

#include <algorithm>

#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>
#include <libyuv/scale_rgb.h>

namespace os_bridge {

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

void DisplayScaler::allocate(int width, int height, DecodedImage &out)
{
    out.width = width;
    out.height = height;
    out.bgrx = true;
    // Every byte is written by the conversion; resize does not clear a new buffer twice.
    out.rgb.resize(std::int64_t(width) * height * 4);
}

void DisplayScaler::from_i420(const I420Planes &in, DecodedImage &out)
{
    int width = 0;
    int height = 0;
    fit(in.width, in.height, m_box_width, m_box_height, width, height);
    I420Planes src = in;
    if (width != in.width || height != in.height) {
        const int chroma_w = (width + 1) / 2;
        const int chroma_h = (height + 1) / 2;
        m_scaled.resize(std::size_t(width) * height + 2 * std::size_t(chroma_w) * chroma_h);
        std::uint8_t *y = m_scaled.data();
        std::uint8_t *u = y + std::size_t(width) * height;
        std::uint8_t *v = u + std::size_t(chroma_w) * chroma_h;
        libyuv::I420Scale(in.y, in.stride_y, in.u, in.stride_u, in.v, in.stride_v, in.width,
            in.height, y, width, u, chroma_w, v, chroma_w, width, height, libyuv::kFilterBilinear);
        src = I420Planes{y, u, v, width, chroma_w, chroma_w, width, height, in.full_range};
    }
    allocate(width, height, out);
    // libyuv's "ARGB" is B, G, R, A in memory: what the screen takes as RGB32.
    const auto convert = src.full_range ? libyuv::J420ToARGB : libyuv::I420ToARGB;
    convert(src.y, src.stride_y, src.u, src.stride_u, src.v, src.stride_v,
        reinterpret_cast<std::uint8_t *>(out.rgb.data()), width * 4, width, height);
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
    allocate(width, height, out);
    libyuv::RAWToARGB(src, src_stride, reinterpret_cast<std::uint8_t *>(out.rgb.data()), width * 4,
        width, height);
}

} // namespace os_bridge
