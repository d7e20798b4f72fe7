// H264Decoder - libavcodec's "h264" decoder, one Annex B access unit in, RGB888 or a picture for
// the screen out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "components/os_bridge.h"
#include "components/os_bridge/av_handles.h"
#include "components/os_bridge/display_scaler.h"
#include "components/os_bridge/i420_sent_picture.h"

namespace os_bridge {

class H264Decoder
{
public:
    /// Throws std::runtime_error when libavcodec has no usable H.264 decoder.
    H264Decoder();

    /// Decodes one access unit into image: RGB888, or through the scaler when there is one,
    /// which is then told what differs from the picture decoded before.
    /// False when the data did not decode, gave no picture, or gave one larger than
    /// max_width x max_height or MAX_DECODED_PIXELS.
    bool decode(const std::uint8_t *data, std::size_t size, int max_width, int max_height,
        DisplayScaler *scaler, DecodedImage &image);

    static bool available();

    /// The picture of the last decode that succeeded, at the size it was sent; null before.
    std::shared_ptr<const SentPicture> last_picture() const { return m_last; }

private:
    bool _receive(const std::uint8_t *data, std::size_t size);
    bool _usable(int max_width, int max_height) const;
    void _convert(DisplayScaler *scaler, DecodedImage &image) const;
    /// The planes of the picture decoded last.
    static I420Planes _planes(const AVFrame &frame);

    AvCodecContextPtr m_ctx;
    AvFramePtr m_frame;
    AvPacketPtr m_packet;
    std::vector<std::uint8_t> m_padded;
    // Also the picture the next one is compared with, to find what it changed.
    std::shared_ptr<const I420SentPicture> m_last;
};

} // namespace os_bridge
