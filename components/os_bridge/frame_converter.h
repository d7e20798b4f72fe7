// FrameConverter - BGRX captures to I420 or to smaller BGRX, scaled with libyuv.
#pragma once

#include <cstdint>
#include <vector>

#include "components/os_bridge.h"

namespace os_bridge {

/// Writable I420 planes owned by someone else (the H.264 encoder's input frame).
struct I420View
{
    std::uint8_t *y = nullptr;
    std::uint8_t *u = nullptr;
    std::uint8_t *v = nullptr;
    int stride_y = 0;
    int stride_u = 0;
    int stride_v = 0;
    int width = 0;
    int height = 0;
};

/// The encoded size of a width x height capture at a scale factor: even (4:2:0 chroma needs
/// that), at least 2 x 2, and at most MAX_DECODED_PIXELS (scaled down further if need be).
void scaled_size(int width, int height, double scale, int &out_width, int &out_height);

class FrameConverter
{
public:
    /// Converts src into dst, scaling when the sizes differ.
    void to_i420(const CapturedFrame &src, const I420View &dst);
    /// Converts only the parts of src named in damage into dst, which holds the conversion of
    /// the frame before (by to_i420 or update_i420, with no scaled_bgrx between). A scaled
    /// picture is updated at full size here and then scaled as a whole. Returns how many
    /// pixels of src were converted.
    std::int64_t update_i420(
        const CapturedFrame &src, const QVector<QRect> &damage, const I420View &dst);
    /// src at width x height: src itself when the size matches, else a scaled copy that stays
    /// valid until the next call.
    CapturedFrame scaled_bgrx(const CapturedFrame &src, int width, int height);

private:
    /// Planes for the full-size conversion of a frame that is to be scaled.
    I420View _full_size(int width, int height);

    std::vector<std::uint8_t> m_scratch;
};

} // namespace os_bridge
