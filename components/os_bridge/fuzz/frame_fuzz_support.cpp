#include "components/os_bridge/fuzz/frame_fuzz_support.h"

#include <stdexcept>
#include <vector>

namespace frame_fuzz {

namespace {

constexpr int SEED_W = 64;
constexpr int SEED_H = 48;

std::uint32_t side(const std::uint8_t *two_bytes)
{
    return 1
        + ((std::uint32_t(two_bytes[0]) << 8 | two_bytes[1])
            % os_bridge::FrameHeader::MAX_DIMENSION);
}

os_bridge::CapturedFrame capture(int step, std::vector<std::uint8_t> &pixels)
{
    pixels.assign(std::size_t(SEED_W) * SEED_H * 4, 0);
    for (int y = 0; y < SEED_H; ++y) {
        for (int x = 0; x < SEED_W; ++x) {
            std::uint8_t *p = &pixels[(std::size_t(y) * SEED_W + x) * 4];
            p[0] = std::uint8_t((x + step * 5) * 4);
            p[1] = std::uint8_t(y * 5);
            p[2] = std::uint8_t(((x + step * 5) / 8 + y / 8) % 2 ? 220 : 30);
        }
    }
    os_bridge::CapturedFrame frame;
    frame.bgrx = pixels.data();
    frame.stride = SEED_W * 4;
    frame.width = SEED_W;
    frame.height = SEED_H;
    return frame;
}

} // namespace

QByteArray header_from(const std::uint8_t *four_bytes, os_bridge::FrameCodec codec, bool keyframe)
{
    os_bridge::FrameHeader header;
    header.codec = codec;
    header.keyframe = keyframe;
    header.orig_width = side(four_bytes);
    header.orig_height = side(four_bytes + 2);
    QByteArray out;
    header.write_to(out);
    return out;
}

QVector<QByteArray> encoded_frames(const char *codec, int frames)
{
    os_bridge::VideoSettings settings;
    settings.codec = QString::fromLatin1(codec);
    settings.scale_factor = 1.0;
    os_bridge::VideoEncoder encoder;
    encoder.set_settings(settings);
    QVector<QByteArray> out;
    std::vector<std::uint8_t> pixels;
    for (int step = 0; step < frames; ++step) {
        if (const auto payload = encoder.encode(capture(step, pixels)))
            out.append(*payload);
    }
    return out;
}

QVector<QByteArray> edited(QVector<QByteArray> frames, const std::uint8_t *edits, std::size_t size)
{
    int total = 0;
    for (const QByteArray &frame : frames)
        total += frame.size();
    for (std::size_t i = 0; total > 0 && i + 3 <= size; i += 3) {
        int at = (edits[i] << 8 | edits[i + 1]) % total;
        for (QByteArray &frame : frames) {
            if (at < frame.size()) {
                frame[at] = char(edits[i + 2]);
                break;
            }
            at -= frame.size();
        }
    }
    return frames;
}

void run_input(
    const QVector<QByteArray> &seed, const std::uint8_t *bytes, std::size_t size, RawFeed raw)
{
    if (size < 5)
        return;
    os_bridge::ScreenFrameDecoder decoder;
    if (bytes[0] & 1) {
        for (const QByteArray &frame : edited(seed, bytes + 1, size - 1))
            decode_and_check(decoder, frame);
    } else {
        raw(decoder, bytes + 1, size - 1);
    }
}

void decode_and_check(os_bridge::ScreenFrameDecoder &decoder, const QByteArray &payload)
{
    std::optional<os_bridge::DecodedImage> image;
    try {
        image = decoder.decode_packet(payload);
    } catch (const std::runtime_error &) {
        // A malformed frame header: the session would end here.
        return;
    }
    if (!image)
        return;
    const std::int64_t pixels = std::int64_t(image->width) * image->height;
    if (image->width <= 0 || image->height <= 0 || image->width > decoder.orig_width
        || image->height > decoder.orig_height || pixels > os_bridge::MAX_DECODED_PIXELS
        || image->rgb.size() != pixels * 3)
        __builtin_trap();
}

} // namespace frame_fuzz
