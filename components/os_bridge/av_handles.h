// Owning handles for the FFmpeg objects the H.264 encoder and decoder hold.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace os_bridge {

struct AvCodecContextFree
{
    void operator()(AVCodecContext *ctx) const { avcodec_free_context(&ctx); }
};
struct AvFrameFree
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct AvPacketFree
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};

using AvCodecContextPtr = std::unique_ptr<AVCodecContext, AvCodecContextFree>;
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameFree>;
using AvPacketPtr = std::unique_ptr<AVPacket, AvPacketFree>;

/// The most threads FFmpeg gets for our encoder: beyond about four, x264's sliced threads get
/// slower, not faster.
inline constexpr int AV_THREAD_COUNT = 4;

} // namespace os_bridge
