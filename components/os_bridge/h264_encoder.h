// H264Encoder - libavcodec's "libx264" encoder set up for a live screen: ultrafast, zero
// latency, no B-frames, keyframes on request, Annex B output with in-band parameter sets.
#pragma once

#include <optional>

#include <QByteArray>

#include "components/os_bridge/av_handles.h"
#include "components/os_bridge/frame_converter.h"

namespace os_bridge {

/// How many slice threads libx264 gets for a width x height stream: one up to 1280 x 720,
/// AV_THREAD_COUNT above.
int x264_threads_for(int width, int height);

class H264Encoder
{
public:
    static bool available();

    /// Opens the encoder for width x height (both even). Throws std::runtime_error on failure.
    H264Encoder(int width, int height, int fps, int quality);

    bool matches(int width, int height, int fps, int quality) const;
    /// The planes of the next picture; fill them, then call encode.
    I420View input();
    /// Encodes the picture in input() and appends its access unit to out. Returns whether it
    /// is a keyframe, or no value when the encoder gave no packet. Throws on encoder failure.
    std::optional<bool> encode(bool keyframe, QByteArray &out);

private:
    AvCodecContextPtr m_ctx;
    AvFramePtr m_frame;
    AvPacketPtr m_packet;
    int m_fps = 0;
    int m_quality = 0;
    std::int64_t m_pts = 0;
};

} // namespace os_bridge
