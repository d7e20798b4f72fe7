#include "app/session/bridge_frame_decoder.h"

std::optional<os_bridge::DecodedImage> BridgeFrameDecoder::decode_packet(const QByteArray &payload)
{
    return m_decoder.decode_packet(payload);
}

bool BridgeFrameDecoder::needs_keyframe() const
{
    return m_decoder.needs_keyframe;
}

void BridgeFrameDecoder::clear_needs_keyframe()
{
    m_decoder.needs_keyframe = false;
}

int BridgeFrameDecoder::orig_width() const
{
    return m_decoder.orig_width;
}

int BridgeFrameDecoder::orig_height() const
{
    return m_decoder.orig_height;
}

void BridgeFrameDecoder::set_display_box(const QSize &box)
{
    m_decoder.set_display_box(box.width(), box.height());
}

std::shared_ptr<const os_bridge::SentPicture> BridgeFrameDecoder::last_sent_picture() const
{
    return m_decoder.last_sent_picture();
}
