#include <array>
#include <chrono>
#include <stdexcept>

#include "components/os_bridge.h"
#include "components/os_bridge/frame_change_detector.h"
#include "components/os_bridge/frame_converter.h"
#include "components/os_bridge/frame_header.h"
#include "components/os_bridge/h264_encoder.h"
#include "components/os_bridge/jpeg_codec.h"

namespace os_bridge {

namespace {

// A still screen is sent again this often: for H.264 the repeat sharpens the picture, and a
// viewer that missed a frame catches up.
constexpr std::chrono::milliseconds REFRESH_INTERVAL{1000};

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void check_frame(const CapturedFrame &frame)
{
    if (frame.bgrx == nullptr || frame.width <= 0 || frame.height <= 0
        || frame.width > int(FrameHeader::MAX_DIMENSION)
        || frame.height > int(FrameHeader::MAX_DIMENSION) || frame.stride < frame.width * 4
        || frame.monitor_index < 0 || frame.monitor_index > 0xffff) {
        throw std::runtime_error("Yakalanan ekran karesi geçersiz.");
    }
}

} // namespace

struct VideoEncoder::Impl
{
    VideoSettings settings;
    FrameConverter converter;
    FrameChangeDetector detector;
    std::unique_ptr<H264Encoder> h264;
    // libx264 is missing altogether: JPEG for the whole session.
    bool h264_unusable = false;
    // libx264 would not open for these settings: JPEG until size, rate or quality change.
    std::optional<std::array<int, 4>> h264_failed_for;
    bool keyframe_pending = true;
    // Whether the H.264 encoder's picture holds the conversion of the last frame given, so that
    // the next one's damage is all that needs converting.
    bool picture_current = false;
    // The capture before, to tell that a frame's damage follows on from it.
    std::uint64_t last_serial = 0;
    int last_monitor = -1;
    std::uint32_t sequence = 0;
    Clock::time_point last_sent{};
    EncodeStats stats;

    bool use_h264() const { return settings.codec == QLatin1String("h264") && !h264_unusable; }

    // Whether this frame goes out as H.264; false when the encoder failed for these very
    // settings before.
    bool h264_for(int width, int height) const
    {
        return use_h264()
            && h264_failed_for != std::array<int, 4>{width, height, settings.fps, settings.quality};
    }

    // Codec data of one frame into data; returns whether it is a keyframe, no value when the
    // encoder gave nothing for it.
    // Whether the frame's damage says all that changed since the frame before it.
    bool follows_on(const CapturedFrame &frame)
    {
        const bool follows = frame.damage_known && frame.serial == last_serial + 1
            && frame.monitor_index == last_monitor;
        last_serial = frame.serial;
        last_monitor = frame.monitor_index;
        return follows;
    }

    std::optional<bool> encode_h264(const CapturedFrame &frame, int width, int height,
        const QVector<QRect> *damage, QByteArray &data)
    {
        if (h264 && !h264->matches(width, height, settings.fps, settings.quality)) {
            h264.reset();
        }
        if (!h264) {
            picture_current = false;
            try {
                h264 = std::make_unique<H264Encoder>(width, height, settings.fps, settings.quality);
                h264_failed_for.reset();
            } catch (const std::runtime_error &) {
                // Carry on with JPEG, which encoder_name() reports. A failure for one size says
                // nothing about the next one; only a missing libx264 rules H.264 out for good.
                h264_unusable = !H264Encoder::available();
                h264_failed_for = std::array<int, 4>{width, height, settings.fps, settings.quality};
                return encode_jpeg_frame(frame, width, height, data);
            }
        }
        const auto start = Clock::now();
        const I420View picture = h264->input();
        if (damage != nullptr && picture_current) {
            stats.converted_pixels = converter.update_i420(frame, *damage, picture);
        } else {
            converter.to_i420(frame, picture);
            stats.converted_pixels = std::int64_t(frame.width) * frame.height;
        }
        picture_current = true;
        stats.convert_ms = ms_since(start);
        const auto encode_start = Clock::now();
        const auto key = h264->encode(keyframe_pending, data);
        stats.encode_ms = ms_since(encode_start);
        return key;
    }

    bool encode_jpeg_frame(const CapturedFrame &frame, int width, int height, QByteArray &data)
    {
        // The H.264 stream starts again with a keyframe if the operator switches back.
        h264.reset();
        picture_current = false;
        stats.converted_pixels = std::int64_t(frame.width) * frame.height;
        const auto start = Clock::now();
        const CapturedFrame scaled = converter.scaled_bgrx(frame, width, height);
        stats.convert_ms = ms_since(start);
        const auto encode_start = Clock::now();
        encode_jpeg(scaled.bgrx, scaled.stride, width, height, settings.quality, data);
        stats.encode_ms = ms_since(encode_start);
        return true;
    }
};

VideoEncoder::VideoEncoder()
    : m_impl(std::make_unique<Impl>())
{
}

VideoEncoder::~VideoEncoder() = default;

void VideoEncoder::set_settings(const VideoSettings &settings)
{
    m_impl->settings = settings;
}

const VideoSettings &VideoEncoder::settings() const
{
    return m_impl->settings;
}

void VideoEncoder::request_keyframe()
{
    m_impl->keyframe_pending = true;
}

QString VideoEncoder::encoder_name() const
{
    return m_impl->use_h264() && !m_impl->h264_failed_for ? QStringLiteral("libx264")
                                                          : QStringLiteral("jpeg");
}

const EncodeStats &VideoEncoder::last_stats() const
{
    return m_impl->stats;
}

std::optional<QByteArray> VideoEncoder::encode(const CapturedFrame &frame)
{
    check_frame(frame);
    Impl &d = *m_impl;
    d.stats = EncodeStats{};
    const auto now = Clock::now();
    const bool follows = d.follows_on(frame);
    bool changed = !frame.damage.isEmpty();
    if (follows) {
        // The detector's copy would be stale by the next frame that names no damage.
        d.detector.reset();
    } else {
        changed = d.detector.changed(frame);
    }
    d.stats.compare_ms = ms_since(now);
    if (!changed && !d.keyframe_pending && now - d.last_sent < REFRESH_INTERVAL) {
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    scaled_size(frame.width, frame.height, d.settings.scale_factor, width, height);

    FrameHeader header;
    QByteArray data;
    const bool h264 = d.h264_for(width, height);
    const auto key = h264
        ? d.encode_h264(frame, width, height, follows ? &frame.damage : nullptr, data)
        : d.encode_jpeg_frame(frame, width, height, data);
    if (!key) {
        return std::nullopt;
    }
    header.codec = d.h264_for(width, height) ? FrameCodec::H264 : FrameCodec::Jpeg;
    header.keyframe = *key;
    header.monitor_index = std::uint16_t(frame.monitor_index);
    header.orig_width = std::uint32_t(frame.width);
    header.orig_height = std::uint32_t(frame.height);
    header.capture_time_us = std::uint64_t(std::max<qint64>(0, frame.capture_time_us));
    header.sequence = d.sequence++;

    QByteArray payload;
    payload.reserve(FrameHeader::SIZE + data.size());
    header.write_to(payload);
    payload.append(data);
    d.keyframe_pending = false;
    d.last_sent = now;
    d.stats.bytes = payload.size();
    d.stats.keyframe = header.keyframe;
    return payload;
}

} // namespace os_bridge
