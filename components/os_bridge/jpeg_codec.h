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

/// Decodes a JPEG to RGB888. No value when the data is corrupt or truncated, or the picture is
/// empty or larger than max_width x max_height.
std::optional<DecodedImage> decode_jpeg(
    const std::uint8_t *data, std::size_t size, int max_width, int max_height);

} // namespace os_bridge
