#include "components/os_bridge/h264_encoder.h"

#include <algorithm>
#include <stdexcept>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace os_bridge {

namespace {

const AVCodec *find_x264()
{
    return avcodec_find_encoder_by_name("libx264");
}

// Quality 50/68/82/92 of the operator's presets maps to a constant-quality factor (CRF 33.5,
// 27.2, 22.3, 18.8) under a bitrate ceiling that grows with pixels, frame rate and quality,
// so a busy screen cannot flood the link.
double crf_for(int quality)
{
    return std::clamp(51.0 - 0.35 * quality, 15.0, 45.0);
}

// Above 30 frames a second each frame differs less from the one before, so the ceiling grows
// at half the rate there: 60 fps gets 1.5 times the ceiling of 30 fps, not twice.
std::int64_t max_bitrate_for(int width, int height, int fps, int quality)
{
    const double rate = fps <= 30 ? fps : 30 + (fps - 30) / 2.0;
    return std::int64_t(double(width) * height * rate * quality / 600.0);
}

// A keyframe every ten seconds bounds how long a picture can stay damaged if a request for one
// is ever lost; keyframes on request do the real work.
constexpr int KEYFRAME_INTERVAL_SECS = 10;

} // namespace

int x264_threads_for(int width, int height)
{
    // x264's slice threads shorten the encode of a frame but cost CPU of their own: every
    // slice is analysed apart and the threads meet for each frame. Measured with this encoder's
    // settings: at 1280x720 one thread encodes a frame about as soon as four do, for some 30 %
    // less CPU; at 1920x1080 one thread saves as much but takes 2 to 5 ms longer a frame, and two
    // cost what four cost and take longer. Screens above 720p keep the latency.
    constexpr std::int64_t SINGLE_THREAD_PIXELS = 1280 * 720;
    return std::int64_t(width) * height <= SINGLE_THREAD_PIXELS ? 1 : AV_THREAD_COUNT;
}

bool H264Encoder::available()
{
    return find_x264() != nullptr;
}

H264Encoder::H264Encoder(int width, int height, int fps, int quality)
    : m_fps(fps)
    , m_quality(quality)
{
    const AVCodec *codec = find_x264();
    if (codec == nullptr) {
        throw std::runtime_error("libx264 kodlayıcısı bu makinede yok.");
    }
    av_log_set_level(AV_LOG_FATAL);
    m_ctx.reset(avcodec_alloc_context3(codec));
    m_frame.reset(av_frame_alloc());
    m_packet.reset(av_packet_alloc());
    if (!m_ctx || !m_frame || !m_packet) {
        throw std::runtime_error("H.264 kodlayıcısı başlatılamadı.");
    }
    AVCodecContext &c = *m_ctx;
    c.width = width;
    c.height = height;
    c.pix_fmt = AV_PIX_FMT_YUV420P;
    c.time_base = AVRational{1, fps};
    c.framerate = AVRational{fps, 1};
    c.gop_size = fps * KEYFRAME_INTERVAL_SECS;
    c.max_b_frames = 0;
    c.thread_count = x264_threads_for(width, height);
    c.rc_max_rate = max_bitrate_for(width, height, fps, quality);
    // Half a second of buffer: enough for a keyframe, short enough to keep latency down.
    c.rc_buffer_size = int(std::min<std::int64_t>(c.rc_max_rate / 2, 1 << 30));
    av_opt_set(c.priv_data, "preset", "ultrafast", 0);
    av_opt_set(c.priv_data, "tune", "zerolatency", 0);
    av_opt_set_double(c.priv_data, "crf", crf_for(quality), 0);
    av_opt_set_int(c.priv_data, "forced-idr", 1, 0);
    if (avcodec_open2(m_ctx.get(), codec, nullptr) < 0) {
        throw std::runtime_error("libx264 kodlayıcısı açılamadı.");
    }
    m_frame->format = AV_PIX_FMT_YUV420P;
    m_frame->width = width;
    m_frame->height = height;
    if (av_frame_get_buffer(m_frame.get(), 0) < 0) {
        throw std::runtime_error("H.264 kare belleği ayrılamadı.");
    }
}

bool H264Encoder::matches(int width, int height, int fps, int quality) const
{
    return m_ctx->width == width && m_ctx->height == height && m_fps == fps && m_quality == quality;
}

I420View H264Encoder::input()
{
    // The encoder may still hold a reference to the last picture.
    if (av_frame_make_writable(m_frame.get()) < 0) {
        throw std::runtime_error("H.264 kare belleği ayrılamadı.");
    }
    AVFrame &f = *m_frame;
    return I420View{f.data[0], f.data[1], f.data[2], f.linesize[0], f.linesize[1], f.linesize[2],
        f.width, f.height};
}

std::optional<bool> H264Encoder::encode(bool keyframe, QByteArray &out)
{
    m_frame->pict_type = keyframe ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    m_frame->pts = m_pts++;
    if (avcodec_send_frame(m_ctx.get(), m_frame.get()) < 0) {
        throw std::runtime_error("H.264 kodlaması başarısız oldu.");
    }
    const int got = avcodec_receive_packet(m_ctx.get(), m_packet.get());
    if (got == AVERROR(EAGAIN)) {
        return std::nullopt;
    }
    if (got < 0) {
        throw std::runtime_error("H.264 kodlaması başarısız oldu.");
    }
    out.append(reinterpret_cast<const char *>(m_packet->data), m_packet->size);
    const bool key = (m_packet->flags & AV_PKT_FLAG_KEY) != 0;
    av_packet_unref(m_packet.get());
    return key;
}

} // namespace os_bridge
