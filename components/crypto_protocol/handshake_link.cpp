#include "components/crypto_protocol/handshake_link.h"

#include "components/crypto_protocol/error_texts.h"
#include "components/crypto_protocol/handshake_messages.h"
#include "components/crypto_protocol/record_opener.h"
#include "components/crypto_protocol/record_sealer.h"
#include "components/crypto_protocol/sealed_socket_channel.h"

namespace crypto_protocol {

namespace {

constexpr auto REFUSAL_SEND_WAIT = std::chrono::milliseconds(1000);
constexpr int MAX_LOGIN_RECORD = 64 * 1024;

SecurityError refusal_error(const QByteArray &payload)
{
    const ErrorReason reason = refusal_reason(Refusal::parse(payload).code);
    return reason == ErrorReason::Timeout ? approval_timeout_error() : security_error(reason);
}

} // namespace

HandshakeLink::HandshakeLink(socket_platform::NativeSocket fd)
    : m_stream(std::make_unique<FdStream>(fd))
{
}

HandshakeLink::~HandshakeLink() = default;

void HandshakeLink::set_timeout(std::chrono::milliseconds timeout)
{
    m_deadline = std::chrono::steady_clock::now() + timeout;
}

void HandshakeLink::send_plain(const QByteArray &body)
{
    const quint32 n = quint32(body.size());
    const unsigned char header[4] = {static_cast<unsigned char>(n >> 24),
        static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 8),
        static_cast<unsigned char>(n)};
    m_stream->write_all(header, sizeof header, m_deadline);
    m_stream->write_all(body.constData(), size_t(body.size()), m_deadline);
}

QByteArray HandshakeLink::recv_plain()
{
    unsigned char header[4];
    m_stream->read_exact(header, sizeof header, m_deadline);
    const quint32 n = (quint32(header[0]) << 24) | (quint32(header[1]) << 16)
        | (quint32(header[2]) << 8) | quint32(header[3]);
    if (n > quint32(MAX_PLAIN_FRAME))
        throw protocol_error();
    QByteArray body(int(n), Qt::Uninitialized);
    m_stream->read_exact(body.data(), n, m_deadline);
    return body;
}

void HandshakeLink::install_keys(const QByteArray &send_key, const QByteArray &recv_key)
{
    m_sealer = std::make_unique<RecordSealer>(send_key);
    m_opener = std::make_unique<RecordOpener>(recv_key);
}

void HandshakeLink::send_record(int type, const QByteArray &payload)
{
    const QByteArray frame = m_sealer->seal(type, payload);
    m_stream->write_all(frame.constData(), size_t(frame.size()), m_deadline);
}

QByteArray HandshakeLink::expect_record(int type, bool accept_refusal)
{
    // Login records are small; a peer that announces more before it is admitted is not
    // allowed to make us allocate and wait for it.
    const Packet packet = m_opener->read_from(*m_stream, MAX_LOGIN_RECORD, m_deadline);
    if (accept_refusal && packet.type == REC_REFUSAL)
        throw refusal_error(packet.payload);
    if (packet.type != type)
        throw protocol_error();
    return packet.payload;
}

void HandshakeLink::refuse(ErrorReason reason) noexcept
{
    try {
        if (m_sealer) {
            m_deadline = std::chrono::steady_clock::now() + REFUSAL_SEND_WAIT;
            send_record(REC_REFUSAL, Refusal{refusal_code(reason)}.encode());
        }
    } catch (...) {
        // The peer is gone or stalled; it learns of the refusal from the closed socket.
    }
    shutdown();
}

void HandshakeLink::shutdown() noexcept
{
    if (m_stream)
        m_stream->shutdown();
}

ChannelPtr HandshakeLink::open_channel(const PeerInfo &peer)
{
    return std::make_shared<SealedSocketChannel>(
        std::move(m_stream), std::move(m_sealer), std::move(m_opener), peer);
}

} // namespace crypto_protocol
