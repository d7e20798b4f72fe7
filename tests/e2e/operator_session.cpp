#include "tests/e2e/operator_session.h"

#include <QJsonDocument>

#include "app/session/session_messages.h"

using crypto_protocol::Packet;
using Clock = std::chrono::steady_clock;
namespace msg = session_messages;

OperatorSession::OperatorSession(crypto_protocol::ChannelPtr channel)
    : m_channel(std::move(channel))
{
}

OperatorSession::~OperatorSession()
{
    close();
}

void OperatorSession::start_video()
{
    const QString codec =
        os_bridge::h264_decoder_available() ? QStringLiteral("h264") : QStringLiteral("jpeg");
    send(crypto_protocol::MSG_VIDEO_CONFIG,
        msg::video_settings(os_bridge::DEFAULT_VIDEO_QUALITY, os_bridge::DEFAULT_VIDEO_SCALE,
            os_bridge::DEFAULT_VIDEO_FPS, 0, codec));
}

std::optional<os_bridge::DecodedImage> OperatorSession::await_frame(
    std::chrono::milliseconds timeout,
    const std::function<bool(const os_bridge::DecodedImage &)> &accept)
{
    std::optional<os_bridge::DecodedImage> found;
    _pump(timeout, [&](const Packet &p) {
        if (p.type != crypto_protocol::MSG_VIDEO_FRAME)
            return false;
        auto image = m_decoder.decode_packet(p.payload);
        if (m_decoder.needs_keyframe) {
            send(crypto_protocol::MSG_VIDEO_CONFIG, msg::keyframe_request());
            m_decoder.needs_keyframe = false;
        }
        if (!image || !accept(*image))
            return false;
        found = std::move(image);
        return true;
    });
    return found;
}

std::optional<QJsonObject> OperatorSession::await_record(
    int type, std::chrono::milliseconds timeout)
{
    std::optional<QJsonObject> found;
    _pump(timeout, [&](const Packet &p) {
        if (p.type != type)
            return false;
        found = msg::parse_record(p.payload);
        return true;
    });
    return found;
}

bool OperatorSession::ping_barrier(std::chrono::milliseconds timeout)
{
    const QByteArray probe = QByteArrayLiteral("e2e-barrier");
    m_channel->send_packet(crypto_protocol::MSG_PING, probe);
    return _pump(timeout, [&](const Packet &p) {
        return p.type == crypto_protocol::MSG_PONG && p.payload == probe;
    });
}

void OperatorSession::send(int type, const QJsonObject &record)
{
    m_channel->send_json(type, record);
}

void OperatorSession::close()
{
    if (!m_channel->closed())
        m_channel->close(crypto_protocol::MSG_DISCONNECT, msg::disconnect_notice());
}

bool OperatorSession::_pump(std::chrono::milliseconds timeout,
    const std::function<bool(const crypto_protocol::Packet &)> &handle)
{
    // The host sends telemetry every 3 s and a frame at least once a second, so a receive never
    // blocks for long past the deadline.
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        const Packet p = m_channel->recv_packet();
        if (p.type == crypto_protocol::MSG_PING) {
            m_channel->send_packet(crypto_protocol::MSG_PONG, p.payload);
            continue;
        }
        if (handle(p))
            return true;
    }
    return false;
}
