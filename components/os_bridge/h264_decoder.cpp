#include "components/os_bridge/h264_decoder.h"

#include <cstring>
#include <stdexcept>

#include "components/os_bridge/i420_sent_picture.h"
#include "components/os_bridge/picture_difference.h"

namespace os_bridge {

bool H264Decoder::available()
{
    return avcodec_find_decoder(AV_CODEC_ID_H264) != nullptr;
}

H264Decoder::H264Decoder()
{
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (codec == nullptr) {
        throw std::runtime_error("H.264 kod çözücüsü bu makinede yok.");
    }
    m_ctx.reset(avcodec_alloc_context3(codec));
    m_frame.reset(av_frame_alloc());
    m_packet.reset(av_packet_alloc());
    if (!m_ctx || !m_frame || !m_packet) {
        throw std::runtime_error("H.264 kod çözücüsü başlatılamadı.");
    }
    // One thread: frame threads would hold every picture back by a frame per thread, and with
    // slice threads the decoder no longer notices missing slices.
    m_ctx->thread_count = 1;
    m_ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    // Report damaged data instead of hiding it: the caller asks for a keyframe then, which is
    // better than showing a concealed picture that later frames build on.
    m_ctx->err_recognition |= AV_EF_EXPLODE;
    // A stream's parameter sets name any size up to what the format can hold; libavcodec
    // refuses one above the budget before it allocates a picture for it.
    m_ctx->max_pixels = MAX_DECODED_PIXELS;
    if (avcodec_open2(m_ctx.get(), codec, nullptr) < 0) {
        throw std::runtime_error("H.264 kod çözücüsü açılamadı.");
    }
}

bool H264Decoder::decode(const std::uint8_t *data, std::size_t size, int max_width, int max_height,
    DisplayScaler *scaler, DecodedImage &image)
{
    if (!_receive(data, size)) {
        return false;
    }
    const bool ok = _usable(max_width, max_height);
    if (ok) {
        _convert(scaler, image);
        // The decoder keeps the picture as its reference anyway; this only holds it longer,
        // to compare the next one with.
        m_last = std::make_shared<I420SentPicture>(*m_frame);
    } else {
        av_frame_unref(m_frame.get());
    }
    return ok;
}

I420Planes H264Decoder::_planes(const AVFrame &f)
{
    return I420Planes{f.data[0], f.data[1], f.data[2], f.linesize[0], f.linesize[1], f.linesize[2],
        f.width, f.height, f.format == AV_PIX_FMT_YUVJ420P};
}

bool H264Decoder::_receive(const std::uint8_t *data, std::size_t size)
{
    // The bitstream reader may read a few bytes past the end; libavcodec wants zeroed padding.
    m_padded.assign(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::memcpy(m_padded.data(), data, size);
    m_packet->data = m_padded.data();
    m_packet->size = int(size);
    const int sent = avcodec_send_packet(m_ctx.get(), m_packet.get());
    m_packet->data = nullptr;
    m_packet->size = 0;
    if (sent < 0) {
        return false;
    }
    // Our streams have no delay: every access unit gives its picture at once, so one that gives
    // none is damaged as well.
    return avcodec_receive_frame(m_ctx.get(), m_frame.get()) >= 0;
}

bool H264Decoder::_usable(int max_width, int max_height) const
{
    const AVFrame &f = *m_frame;
    if (f.decode_error_flags != 0 || (f.flags & AV_FRAME_FLAG_CORRUPT) != 0) {
        return false;
    }
    if (f.width <= 0 || f.height <= 0 || f.width > max_width || f.height > max_height
        || std::int64_t(f.width) * f.height > MAX_DECODED_PIXELS) {
        return false;
    }
    return f.format == AV_PIX_FMT_YUV420P || f.format == AV_PIX_FMT_YUVJ420P;
}

void H264Decoder::_convert(DisplayScaler *scaler, DecodedImage &image) const
{
    const AVFrame &f = *m_frame;
    if (scaler != nullptr) {
        const AVFrame *before = m_last ? &m_last->frame() : nullptr;
        const bool comparable = before != nullptr && before->width == f.width
            && before->height == f.height && before->format == f.format;
        if (!comparable) {
            scaler->from_i420(_planes(f), nullptr, image);
            return;
        }
        const QVector<QRect> changed = changed_blocks(_planes(*before), _planes(f));
        scaler->from_i420(_planes(f), &changed, image);
        return;
    }
    I420SentPicture::convert(f, image);
}

} // namespace os_bridge
