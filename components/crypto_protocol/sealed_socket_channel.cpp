#include "components/crypto_protocol/sealed_socket_channel.h"

#include <thread>

#include <QJsonDocument>

#include "components/crypto_protocol/error_texts.h"
#include "components/crypto_protocol/fd_stream.h"
#include "components/crypto_protocol/record_opener.h"
#include "components/crypto_protocol/record_sealer.h"

namespace crypto_protocol {

namespace {

// close(notify) waits this long for a sender that holds the lock, and this long again for the
// notice to leave; after that the channel closes without it rather than hang the caller.
constexpr auto NOTICE_LOCK_WAIT = std::chrono::milliseconds(500);
constexpr auto NOTICE_SEND_WAIT = std::chrono::milliseconds(1000);
// A peer that takes no byte of a frame for this long has stopped reading. The send fails and
// the channel closes, so every other sender waiting for the lock is let go as well.
constexpr auto DEFAULT_SEND_STALL_LIMIT = std::chrono::milliseconds(10000);

} // namespace

SealedSocketChannel::SealedSocketChannel(std::unique_ptr<FdStream> stream,
    std::unique_ptr<RecordSealer> sealer, std::unique_ptr<RecordOpener> opener,
    const PeerInfo &peer)
    : m_stream(std::move(stream))
    , m_sealer(std::move(sealer))
    , m_opener(std::move(opener))
    , m_send_stall_limit(DEFAULT_SEND_STALL_LIMIT)
    , m_peer_name(peer.name)
    , m_peer(peer)
{
}

SealedSocketChannel::~SealedSocketChannel()
{
    close();
}

Packet SealedSocketChannel::read_frame()
{
    Packet packet = m_opener->read_from(*m_stream, MAX_FRAME_BYTES, std::nullopt);
    // The login's own records are over once the channel is open; one arriving now is an
    // attack or a broken peer, never something to hand to the application.
    if (packet.type > MAX_SESSION_MSG_TYPE)
        throw protocol_error();
    return packet;
}

void SealedSocketChannel::fail_closed()
{
    // When a close() from another thread is what broke the call, report the close rather
    // than a broken line.
    const bool was_closed = m_closed.exchange(true);
    m_stream->shutdown();
    if (was_closed)
        throw channel_closed_error();
    throw;
}

Packet SealedSocketChannel::recv_packet()
{
    std::lock_guard<std::mutex> lock(m_recv_mutex);
    if (m_closed)
        throw channel_closed_error();
    try {
        return read_frame();
    } catch (const SecurityError &) {
        fail_closed();
    }
}

void SealedSocketChannel::send_json(int type, const QJsonObject &record)
{
    send_packet(type, QJsonDocument(record).toJson(QJsonDocument::Compact));
}

void SealedSocketChannel::send_packet(int type, const QByteArray &payload)
{
    if (type < 0 || type > MAX_SESSION_MSG_TYPE)
        throw SecurityError(ErrorReason::Other, QStringLiteral("Geçersiz ileti türü."));
    std::lock_guard<std::mutex> lock(m_send_mutex);
    if (m_closed)
        throw channel_closed_error();
    const QByteArray frame = m_sealer->seal(type, payload);
    try {
        m_stream->write_all_while_moving(
            frame.constData(), size_t(frame.size()), m_send_stall_limit.load());
    } catch (const SecurityError &) {
        // Part of the frame may be on the wire; nothing sent after it could be read.
        fail_closed();
    }
}

void SealedSocketChannel::close() noexcept
{
    if (!m_closed.exchange(true))
        m_stream->shutdown();
}

void SealedSocketChannel::close(int notify_type, const QJsonObject &notify) noexcept
{
    try {
        if (!m_closed && lock_send_within(NOTICE_LOCK_WAIT)) {
            std::lock_guard<std::mutex> lock(m_send_mutex, std::adopt_lock);
            if (!m_closed) {
                const QByteArray frame = m_sealer->seal(
                    notify_type, QJsonDocument(notify).toJson(QJsonDocument::Compact));
                m_stream->write_all(frame.constData(), size_t(frame.size()),
                    std::chrono::steady_clock::now() + NOTICE_SEND_WAIT);
            }
        }
    } catch (...) {
        // The notice is a courtesy; the close below happens regardless.
    }
    close();
}

bool SealedSocketChannel::lock_send_within(std::chrono::milliseconds wait)
{
    // A polling try_lock rather than a timed mutex: the wait is short and rare (one close per
    // session), and it keeps the lock a plain mutex for every send.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!m_send_mutex.try_lock()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void SealedSocketChannel::set_send_stall_limit(std::chrono::milliseconds limit)
{
    m_send_stall_limit = limit;
}

bool SealedSocketChannel::closed() const
{
    return m_closed;
}

QString SealedSocketChannel::peer_name() const
{
    std::lock_guard<std::mutex> lock(m_name_mutex);
    return m_peer_name;
}

void SealedSocketChannel::set_peer_name(const QString &name)
{
    // Swap under the lock and let the old text go after it: the release of the old text then
    // runs in inline code that thread checkers can follow, not inside QString::operator=.
    QString next = name;
    std::lock_guard<std::mutex> lock(m_name_mutex);
    m_peer_name.swap(next);
}

QString SealedSocketChannel::peer_device_id() const
{
    return m_peer.device_id;
}

QString SealedSocketChannel::peer_fingerprint() const
{
    return m_peer.fingerprint;
}

QString SealedSocketChannel::session_mode() const
{
    return m_peer.session_mode;
}

} // namespace crypto_protocol
