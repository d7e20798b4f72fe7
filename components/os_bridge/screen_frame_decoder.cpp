#include <chrono>
#include <utility>

#include "components/os_bridge.h"
#include "components/os_bridge/display_scaler.h"
#include "components/os_bridge/frame_header.h"
#include "components/os_bridge/h264_decoder.h"
#include "components/os_bridge/jpeg_codec.h"

namespace os_bridge {

namespace {

// While the decoder waits for a keyframe it raises needs_keyframe again only after this long:
// every frame in flight would otherwise ask for one more keyframe, and keyframes are big.
constexpr std::chrono::milliseconds KEYFRAME_ASK_INTERVAL{1000};

// A JPEG picture is decoded to RGB888 at its own size anyway; keeping it shares its bytes.
class RgbSentPicture : public SentPicture
{
public:
    explicit RgbSentPicture(DecodedImage image)
        : m_image(std::move(image))
    {
    }
    DecodedImage to_rgb() const override { return m_image; }

private:
    const DecodedImage m_image;
};

} // namespace

struct ScreenFrameDecoder::Impl
{
    std::unique_ptr<H264Decoder> h264;
    // An H.264 stream is only shown from a keyframe on: at the start, and after data that did
    // not decode (the pictures that follow would be built on a broken one).
    bool h264_synced = false;
    std::chrono::steady_clock::time_point last_ask{};
    bool asked = false;
    bool for_display = false;
    DisplayScaler scaler;
    std::shared_ptr<const SentPicture> last_sent;

    void ask_for_keyframe(bool &flag)
    {
        const auto now = std::chrono::steady_clock::now();
        if (!asked || now - last_ask >= KEYFRAME_ASK_INTERVAL) {
            flag = true;
            asked = true;
            last_ask = now;
        }
    }
};

ScreenFrameDecoder::ScreenFrameDecoder()
    : m_impl(std::make_unique<Impl>())
{
}

ScreenFrameDecoder::~ScreenFrameDecoder() = default;

std::optional<DecodedImage> ScreenFrameDecoder::decode_packet(const QByteArray &payload)
{
    const FrameHeader header = FrameHeader::parse(payload);
    orig_width = int(header.orig_width);
    orig_height = int(header.orig_height);
    const auto *data =
        reinterpret_cast<const std::uint8_t *>(payload.constData()) + FrameHeader::SIZE;
    const auto size = std::size_t(payload.size() - FrameHeader::SIZE);

    Impl &d = *m_impl;
    if (header.codec == FrameCodec::Jpeg) {
        // A later switch back to H.264 starts a new stream, which must begin with a keyframe
        // and is not compared with the pictures before the switch.
        d.h264_synced = false;
        d.h264.reset();
        JpegDecodeResult result = decode_jpeg(data, size, orig_width, orig_height);
        if (!result.image) {
            d.ask_for_keyframe(needs_keyframe);
            return std::nullopt;
        }
        d.asked = false;
        d.last_sent = std::make_shared<RgbSentPicture>(*result.image);
        if (!d.for_display) {
            return std::move(result.image);
        }
        DecodedImage shown;
        d.scaler.from_rgb(*result.image, shown);
        return shown;
    }

    if (!d.h264) {
        d.h264 = std::make_unique<H264Decoder>();
    }
    if (!d.h264_synced && !header.keyframe) {
        d.ask_for_keyframe(needs_keyframe);
        return std::nullopt;
    }
    DecodedImage image;
    if (d.h264->decode(
            data, size, orig_width, orig_height, d.for_display ? &d.scaler : nullptr, image)) {
        d.h264_synced = true;
        d.asked = false;
        d.last_sent = d.h264->last_picture();
        return image;
    }
    d.h264.reset();
    d.h264_synced = false;
    d.ask_for_keyframe(needs_keyframe);
    return std::nullopt;
}

int ScreenFrameDecoder::pictures_allocated() const
{
    return m_impl->scaler.pool().allocations();
}

void ScreenFrameDecoder::set_display_box(int width, int height)
{
    m_impl->for_display = width > 0 && height > 0;
    m_impl->scaler.set_box(width, height);
}

std::shared_ptr<const SentPicture> ScreenFrameDecoder::last_sent_picture() const
{
    return m_impl->last_sent;
}

bool h264_decoder_available()
{
    return H264Decoder::available();
}

} // namespace os_bridge
