// SealedSocketChannel - the open session channel: sealed frames over a connected socket.
// One reader (recv_packet) and any number of writers; sends are serialised by one lock, so
// frames never interleave and the send counter matches the order on the wire. close() from
// any thread shuts the socket down, which wakes a blocked reader or writer at once. A send
// that the peer stops taking fails after the stall limit and closes the channel.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

#include "components/crypto_protocol.h"

namespace crypto_protocol {

class FdStream;
class RecordOpener;
class RecordSealer;

/// Who is at the other end, as the login established it.
struct PeerInfo
{
    QString device_id;
    QString fingerprint;
    QString name;
    QString session_mode;
};

class SealedSocketChannel : public EncryptedSocketChannel
{
public:
    SealedSocketChannel(std::unique_ptr<FdStream> stream, std::unique_ptr<RecordSealer> sealer,
        std::unique_ptr<RecordOpener> opener, const PeerInfo &peer);
    ~SealedSocketChannel() override;

    Packet recv_packet() override;
    void send_json(int type, const QJsonObject &record) override;
    void send_packet(int type, const QByteArray &payload) override;
    void close() noexcept override;
    void close(int notify_type, const QJsonObject &notify) noexcept override;
    bool closed() const override;

    QString peer_name() const override;
    void set_peer_name(const QString &name) override;
    QString peer_device_id() const override;
    QString peer_fingerprint() const override;
    QString session_mode() const override;

    /// How long a send may make no progress before the channel gives up on the peer.
    void set_send_stall_limit(std::chrono::milliseconds limit);

private:
    Packet read_frame();
    /// Closes and rethrows the SecurityError being handled. Call only from a catch block.
    [[noreturn]] void fail_closed();
    /// Takes the send lock if it frees up within the wait.
    bool lock_send_within(std::chrono::milliseconds wait);

    std::unique_ptr<FdStream> m_stream;
    std::unique_ptr<RecordSealer> m_sealer;
    std::unique_ptr<RecordOpener> m_opener;
    std::mutex m_send_mutex;
    std::mutex m_recv_mutex;
    std::atomic<bool> m_closed{false};
    std::atomic<std::chrono::milliseconds> m_send_stall_limit;
    mutable std::mutex m_name_mutex;
    QString m_peer_name;
    const PeerInfo m_peer;
};

} // namespace crypto_protocol
