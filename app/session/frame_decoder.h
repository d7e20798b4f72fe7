// FrameDecoder - what the receive worker needs of a screen-frame decoder, so that a session can
// run against the real decoder or a scripted one.
#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QSize>

#include "components/os_bridge.h"

class FrameDecoder
{
public:
    virtual ~FrameDecoder() = default;

    /// A picture, or no value when the packet gave none. Throws when the packet is unusable.
    virtual std::optional<os_bridge::DecodedImage> decode_packet(const QByteArray &payload) = 0;
    /// Whether the stream needs a full frame before it can go on.
    virtual bool needs_keyframe() const = 0;
    /// Called once the keyframe has been asked for.
    virtual void clear_needs_keyframe() = 0;
    /// Pictures from now on fitted into this many device pixels, ready for the screen; an
    /// empty size keeps them as sent. Decoders that cannot scale ignore it.
    virtual void set_display_box(const QSize &) { }
    /// The picture behind the last one decode_packet gave, at the size the host sent it; null
    /// before the first, and from decoders that keep none.
    virtual std::shared_ptr<const os_bridge::SentPicture> last_sent_picture() const
    {
        return nullptr;
    }
    /// Full size of the remote screen, which may exceed the decoded picture.
    virtual int orig_width() const = 0;
    virtual int orig_height() const = 0;
};
