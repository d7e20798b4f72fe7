// BridgeFrameDecoder - the session's frame decoder backed by the os_bridge component.
#pragma once

#include "app/session/frame_decoder.h"
#include "components/os_bridge.h"

class BridgeFrameDecoder : public FrameDecoder
{
public:
    std::optional<os_bridge::DecodedImage> decode_packet(const QByteArray &payload) override;
    bool needs_keyframe() const override;
    void clear_needs_keyframe() override;
    void set_display_box(const QSize &box) override;
    std::shared_ptr<const os_bridge::SentPicture> last_sent_picture() const override;
    int orig_width() const override;
    int orig_height() const override;

private:
    os_bridge::ScreenFrameDecoder m_decoder;
};
