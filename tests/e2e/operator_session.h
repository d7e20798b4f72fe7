// OperatorSession - the operator's end of one session, driven message by message through the
// network components: frames decoded as the canvas would get them, input and file requests
// sent as the panel would send them. Every wait is bounded.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QJsonObject>

#include "components/crypto_protocol.h"
#include "components/os_bridge.h"

class OperatorSession
{
public:
    explicit OperatorSession(crypto_protocol::ChannelPtr channel);
    ~OperatorSession();
    OperatorSession(const OperatorSession &) = delete;
    OperatorSession &operator=(const OperatorSession &) = delete;

    const crypto_protocol::ChannelPtr &channel() const { return m_channel; }
    /// Asks for the screen as the operator's window does on start (H.264 when it can decode it).
    void start_video();
    /// The first decoded frame that satisfies accept, within the time-out.
    std::optional<os_bridge::DecodedImage> await_frame(std::chrono::milliseconds timeout,
        const std::function<bool(const os_bridge::DecodedImage &)> &accept);
    /// The next JSON record of that type, within the time-out.
    std::optional<QJsonObject> await_record(int type, std::chrono::milliseconds timeout);
    /// True once the host has answered a ping sent now: it has handled everything sent before.
    bool ping_barrier(std::chrono::milliseconds timeout);
    void send(int type, const QJsonObject &record);
    /// Full width and height of the host's monitor, from the frames seen so far.
    int remote_width() const { return m_decoder.orig_width; }
    int remote_height() const { return m_decoder.orig_height; }
    /// Ends the session as the operator's window does.
    void close();

private:
    /// Receives until handle returns true or the time-out passes; answers pings and keeps the
    /// decoder fed on the way.
    bool _pump(std::chrono::milliseconds timeout,
        const std::function<bool(const crypto_protocol::Packet &)> &handle);

    crypto_protocol::ChannelPtr m_channel;
    os_bridge::ScreenFrameDecoder m_decoder;
};
