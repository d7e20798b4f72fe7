// Fuzzes the operator's H.264 path through the screen-frame decoder: a short stream of
// access units made of fuzz bytes behind headers naming any screen size, or a real keyframe
// and the frames after it with bytes changed. libavcodec is not instrumented, so edits to a
// real stream are what reach its slice decoding; slow or bloated inputs show up as libFuzzer
// timeouts and memory limits.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "components/os_bridge/fuzz/frame_fuzz_support.h"

using os_bridge::FrameCodec;

namespace {

constexpr int MAX_UNITS = 4;

// Raw mode: after the screen size, each access unit is a two-byte length and its bytes; the
// first is flagged as a keyframe, the others as the fuzz bytes say.
void feed_units(os_bridge::ScreenFrameDecoder &decoder, const std::uint8_t *bytes, std::size_t size)
{
    const std::uint8_t *screen = bytes;
    std::size_t at = 4;
    for (int unit = 0; unit < MAX_UNITS && at + 2 <= size; ++unit) {
        const std::size_t length = std::size_t(bytes[at] << 8 | bytes[at + 1]) & 0x7fff;
        const bool keyframe = unit == 0 || (bytes[at] & 0x80) != 0;
        at += 2;
        const std::size_t take = std::min(length, size - at);
        const QByteArray data(reinterpret_cast<const char *>(bytes + at), int(take));
        at += take;
        frame_fuzz::decode_and_check(
            decoder, frame_fuzz::header_from(screen, FrameCodec::H264, keyframe) + data);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    static const QVector<QByteArray> seed = frame_fuzz::encoded_frames("h264", 3);
    frame_fuzz::run_input(seed, bytes, size, feed_units);
    return 0;
}
