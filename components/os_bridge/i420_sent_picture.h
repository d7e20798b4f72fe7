// I420SentPicture - an H.264 picture kept by reference as the decoder gave it, its 4:2:0
// planes turned into RGB only when asked.
#pragma once

#include "components/os_bridge.h"
#include "components/os_bridge/av_handles.h"

namespace os_bridge {

class I420SentPicture : public SentPicture
{
public:
    /// Takes over the frame's reference; the frame is left empty.
    explicit I420SentPicture(AVFrame &frame);
    DecodedImage to_rgb() const override;
    /// The frame as the decoder gave it.
    const AVFrame &frame() const { return *m_frame; }

    /// Packed RGB888 of a 4:2:0 frame, at its own size.
    static void convert(const AVFrame &frame, DecodedImage &image);

private:
    AvFramePtr m_frame;
};

} // namespace os_bridge
