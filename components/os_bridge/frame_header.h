// FrameHeader - the fixed 28-byte header in front of every screen-frame payload.
#pragma once

#include <cstdint>

#include <QByteArray>

namespace os_bridge {

enum class FrameCodec : std::uint8_t { H264 = 1, Jpeg = 2 };

struct FrameHeader
{
    static constexpr int SIZE = 28;
    static constexpr std::uint32_t MAX_DIMENSION = 16384;

    FrameCodec codec = FrameCodec::Jpeg;
    bool keyframe = false;
    std::uint16_t monitor_index = 0;
    std::uint32_t orig_width = 0;
    std::uint32_t orig_height = 0;
    std::uint64_t capture_time_us = 0;
    std::uint32_t sequence = 0;

    /// Appends the header, big-endian, to out.
    void write_to(QByteArray &out) const;
    /// Reads the header of a payload. Throws std::runtime_error when it is short, has a bad magic
    /// or codec, or a size that is zero or above MAX_DIMENSION.
    static FrameHeader parse(const QByteArray &payload);
};

} // namespace os_bridge
