// DisplayScaler - turns decoded pictures into what the operator's screen shows: BGRX scaled to
// fit a box in device pixels, converted and scaled in one pass through libyuv, into pictures
// that are used again rather than made anew for each frame.
#pragma once

#include <cstdint>
#include <vector>

#include <QRect>
#include <QVector>

#include "components/os_bridge.h"
#include "components/os_bridge/picture_pool.h"

namespace os_bridge {

/// The planes of a 4:2:0 picture as a decoder left them.
struct I420Planes
{
    const std::uint8_t *y = nullptr;
    const std::uint8_t *u = nullptr;
    const std::uint8_t *v = nullptr;
    int stride_y = 0;
    int stride_u = 0;
    int stride_v = 0;
    int width = 0;
    int height = 0;
    bool full_range = false; ///< JPEG's 0..255 levels instead of video's 16..235
};

class DisplayScaler
{
public:
    /// The size a width x height picture takes when fitted into the box with its aspect ratio
    /// kept (as Qt's KeepAspectRatio rounds it), at least 1 x 1; the picture's own size when
    /// the box is empty.
    static void fit(
        int width, int height, int box_width, int box_height, int &out_width, int &out_height);

    /// Sets where pictures go; an empty box keeps their size.
    void set_box(int width, int height);
    /// From the planes of a decoded frame. changed names what differs from the frame before
    /// (nullptr: everything); when the picture is shown unscaled only that, and what the
    /// reused picture still lacks, is converted. out.changed tells the screen what to repaint.
    void from_i420(const I420Planes &planes, const QVector<QRect> *changed, DecodedImage &out);
    /// From a packed RGB888 picture, every pixel.
    void from_rgb(const DecodedImage &rgb, DecodedImage &out);
    /// The pool the pictures come from (for its allocation count).
    const PicturePool &pool() const { return m_pool; }

private:
    /// The pool's next picture, to be written as a whole.
    std::uint8_t *_whole_picture(int width, int height, DecodedImage &out);
    /// Converts the parts of planes that the next picture lacks, for an unscaled picture.
    void _convert_changes(
        const I420Planes &planes, const QVector<QRect> &changed, DecodedImage &out);

    int m_box_width = 0;
    int m_box_height = 0;
    // Scaling is done on the 4:2:0 planes, which are 1.5 bytes a pixel instead of 4.
    std::vector<std::uint8_t> m_scaled;
    PicturePool m_pool;
};

} // namespace os_bridge
