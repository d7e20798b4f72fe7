// H264Decoder - libavcodec's "h264" decoder, one Annex B access unit in, RGB888 out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "components/os_bridge.h"
#include "components/os_bridge/av_handles.h"

namespace os_bridge {

class H264Decoder
{
public:
    /// Throws std::runtime_error when libavcodec has no usable H.264 decoder.
    H264Decoder();

    /// Decodes one access unit into image. False when the data did not decode, gave no picture,
    /// or gave one larger than max_width x max_height or MAX_DECODED_PIXELS.
    bool decode(const std::uint8_t *data, std::size_t size, int max_width, int max_height,
        DecodedImage &image);

    static bool available();

private:
    bool _convert(int max_width, int max_height, DecodedImage &image);

    AvCodecContextPtr m_ctx;
    AvFramePtr m_frame;
    AvPacketPtr m_packet;
    std::vector<std::uint8_t> m_padded;
};

} // namespace os_bridge
