// Fuzzes the operator's JPEG path with what a hostile host can send: raw codec data behind a
// header naming any screen size, or a real frame with bytes changed. libjpeg itself is not
// instrumented, so edits to a real frame are what reach deep into it; slow or bloated inputs
// show up as libFuzzer timeouts and memory limits.
#include <cstddef>
#include <cstdint>

#include "components/os_bridge/fuzz/frame_fuzz_support.h"

using os_bridge::FrameCodec;

namespace {

// Raw mode: the screen size, then the JPEG data.
void feed_jpeg(os_bridge::ScreenFrameDecoder &decoder, const std::uint8_t *bytes, std::size_t size)
{
    const QByteArray data(reinterpret_cast<const char *>(bytes) + 4, int(size - 4));
    frame_fuzz::decode_and_check(
        decoder, frame_fuzz::header_from(bytes, FrameCodec::Jpeg, true) + data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    static const QVector<QByteArray> seed = frame_fuzz::encoded_frames("jpeg", 1);
    frame_fuzz::run_input(seed, bytes, size, feed_jpeg);
    return 0;
}
