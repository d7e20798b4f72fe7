// Fuzzes the operator's JPEG path with what a hostile host can send: raw codec data behind a
// header naming any screen size, or a real frame with bytes changed. libjpeg itself is not
// instrumented, so edits to a real frame are what reach deep into it; slow or bloated inputs
// show up as libFuzzer timeouts and memory limits.
#include <cstddef>
#include <cstdint>

#include "components/os_bridge/fuzz/frame_fuzz_support.h"

using os_bridge::FrameCodec;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    static const QVector<QByteArray> seed = frame_fuzz::encoded_frames("jpeg", 1);
    if (size < 5)
        return 0;
    os_bridge::ScreenFrameDecoder decoder;
    if (bytes[0] & 1) {
        for (const QByteArray &frame : frame_fuzz::edited(seed, bytes + 1, size - 1))
            frame_fuzz::decode_and_check(decoder, frame);
        return 0;
    }
    const QByteArray data(reinterpret_cast<const char *>(bytes) + 5, int(size - 5));
    frame_fuzz::decode_and_check(
        decoder, frame_fuzz::header_from(bytes + 1, FrameCodec::Jpeg, true) + data);
    return 0;
}
