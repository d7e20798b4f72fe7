// JPEG encoding of BGRX pictures and decoding to RGB888, through libjpeg(-turbo).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include <QByteArray>

#include "components/os_bridge.h"

namespace os_bridge {

/// Appends the JPEG of a BGRX picture to out. Throws std::runtime_error if libjpeg fails.
void encode_jpeg(
    const std::uint8_t *bgrx, int stride, int width, int height, int quality, QByteArray &out);

/// Why decode_jpeg gave no picture.
enum class JpegRefusal {
    None,
    Damaged, ///< corrupt or truncated data, or data libjpeg had to patch up
    NotBaseline, ///< progressive, arithmetic-coded, in several scans, or not 8-bit
    TooLarge, ///< empty, larger than the screen it shows, or above MAX_DECODED_PIXELS
};

struct JpegDecodeResult
{
    std::optional<DecodedImage> image;
    JpegRefusal refusal = JpegRefusal::None;
};

/// Decodes a baseline JPEG to RGB888, at most max_width x max_height and MAX_DECODED_PIXELS.
/// Everything but the data itself is checked from the header, before any picture memory is
/// taken, so hostile data costs no more than a legitimate frame of the same size.
JpegDecodeResult decode_jpeg(
    const std::uint8_t *data, std::size_t size, int max_width, int max_height);

} // namespace os_bridge
