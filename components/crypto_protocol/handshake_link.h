// HandshakeLink - the socket while a login runs: plain frames for the two hellos, then sealed
// records once the keys are agreed, every wait bounded by the current deadline. When the
// login succeeds it becomes the session channel.
#pragma once

#include <chrono>
#include <memory>

#include <QByteArray>

#include "components/crypto_protocol.h"
#include "components/crypto_protocol/fd_stream.h"

namespace crypto_protocol {

class RecordOpener;
class RecordSealer;
struct PeerInfo;

class HandshakeLink
{
public:
    explicit HandshakeLink(socket_platform::NativeSocket fd);
    ~HandshakeLink();

    /// Every following wait ends at now + timeout.
    void set_timeout(std::chrono::milliseconds timeout);

    void send_plain(const QByteArray &body);
    /// One length-prefixed plain frame of at most MAX_PLAIN_FRAME bytes.
    QByteArray recv_plain();

    void install_keys(const QByteArray &send_key, const QByteArray &recv_key);
    bool keys_installed() const { return m_sealer != nullptr; }
    void send_record(int type, const QByteArray &payload);
    /// The next record, which must be of the given type. With accept_refusal, a refusal
    /// record throws the refusal's own error instead (the client side).
    QByteArray expect_record(int type, bool accept_refusal);

    /// Sends a refusal if the keys are agreed, waiting at most a moment, then shuts the
    /// socket down. Never throws.
    void refuse(ErrorReason reason) noexcept;
    void shutdown() noexcept;
    /// Hands socket and keys to the session channel; the link is spent afterwards.
    ChannelPtr open_channel(const PeerInfo &peer);

private:
    std::unique_ptr<FdStream> m_stream;
    std::unique_ptr<RecordSealer> m_sealer;
    std::unique_ptr<RecordOpener> m_opener;
    FdStream::Deadline m_deadline;
};

} // namespace crypto_protocol
