#include "components/os_bridge/i420_sent_picture.h"

#include <new>

#include <libyuv/convert_argb.h>

namespace os_bridge {

I420SentPicture::I420SentPicture(AVFrame &frame)
    : m_frame(av_frame_alloc())
{
    if (!m_frame)
        throw std::bad_alloc();
    // The decoder's buffers are reference-counted: keeping this one only keeps the decoder
    // from reusing it, and nothing writes to a picture once it has been handed out.
    av_frame_move_ref(m_frame.get(), &frame);
}

DecodedImage I420SentPicture::to_rgb() const
{
    DecodedImage image;
    convert(*m_frame, image);
    return image;
}

void I420SentPicture::convert(const AVFrame &f, DecodedImage &image)
{
    image.width = f.width;
    image.height = f.height;
    image.bgrx = false;
    image.rgb.resize(f.width * f.height * 3);
    auto *rgb = reinterpret_cast<std::uint8_t *>(image.rgb.data());
    // libyuv's "RAW" is R, G, B in memory order, which is what the caller wants.
    const auto to_raw = f.format == AV_PIX_FMT_YUVJ420P ? libyuv::J420ToRAW : libyuv::I420ToRAW;
    to_raw(f.data[0], f.linesize[0], f.data[1], f.linesize[1], f.data[2], f.linesize[2], rgb,
        f.width * 3, f.width, f.height);
}

} // namespace os_bridge
