#include "components/os_bridge/frame_header.h"

#include <cstring>
#include <stdexcept>

namespace os_bridge {

namespace {

constexpr char MAGIC[4] = {'Q', 'V', 'F', '1'};
constexpr std::uint8_t FLAG_KEYFRAME = 0x01;

template <typename T> void put_be(QByteArray &out, T value)
{
    for (int shift = int(sizeof(T) - 1) * 8; shift >= 0; shift -= 8) {
        out.append(char((value >> shift) & 0xff));
    }
}

template <typename T> T get_be(const QByteArray &in, int offset)
{
    T value = 0;
    for (int i = 0; i < int(sizeof(T)); ++i) {
        value = T((value << 8) | std::uint8_t(in.at(offset + i)));
    }
    return value;
}

} // namespace

void FrameHeader::write_to(QByteArray &out) const
{
    out.append(MAGIC, sizeof(MAGIC));
    out.append(char(codec));
    out.append(char(keyframe ? FLAG_KEYFRAME : 0));
    put_be(out, monitor_index);
    put_be(out, orig_width);
    put_be(out, orig_height);
    put_be(out, capture_time_us);
    put_be(out, sequence);
}

FrameHeader FrameHeader::parse(const QByteArray &payload)
{
    if (payload.size() < SIZE) {
        throw std::runtime_error("Ekran karesi çok kısa.");
    }
    if (std::memcmp(payload.constData(), MAGIC, sizeof(MAGIC)) != 0) {
        throw std::runtime_error("Ekran karesinin başlığı tanınmadı.");
    }
    FrameHeader header;
    const auto codec = std::uint8_t(payload.at(4));
    if (codec != std::uint8_t(FrameCodec::H264) && codec != std::uint8_t(FrameCodec::Jpeg)) {
        throw std::runtime_error("Ekran karesinin kodlaması bilinmiyor.");
    }
    header.codec = FrameCodec(codec);
    header.keyframe = (std::uint8_t(payload.at(5)) & FLAG_KEYFRAME) != 0;
    header.monitor_index = get_be<std::uint16_t>(payload, 6);
    header.orig_width = get_be<std::uint32_t>(payload, 8);
    header.orig_height = get_be<std::uint32_t>(payload, 12);
    header.capture_time_us = get_be<std::uint64_t>(payload, 16);
    header.sequence = get_be<std::uint32_t>(payload, 24);
    if (header.orig_width == 0 || header.orig_height == 0 || header.orig_width > MAX_DIMENSION
        || header.orig_height > MAX_DIMENSION) {
        throw std::runtime_error("Ekran karesinin boyutu geçersiz.");
    }
    return header;
}

} // namespace os_bridge
