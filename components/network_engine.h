// network_engine - outgoing connection set-up, the host and relay servers, LAN discovery, the
// local web console, the audit log, the reachability probe and text clipping for display.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QJsonObject>
#include <QString>
#include <QVector>

#include "components/crypto_protocol.h"

namespace crypto_protocol {
class DeviceIdentity;
}

namespace network_engine {

/// Appends audit records to a file in the identity's configuration folder. Thread-safe.
class AuditLogger
{
public:
    explicit AuditLogger(const QString &config_dir);
    /// kind: "INFO", "SECURITY" or "PACKAGE". Never pass a secret.
    void record(const QString &kind, const QString &title, const QString &detail);
    /// Newest first; each record has "time", "kind", "title", "detail" and "raw".
    QVector<QJsonObject> read_recent(int n) const;

private:
    QString m_path;
};

/// A peer announced on the local network.
struct LanPeer
{
    QString id;
    QString name;
    QString host;
    int port = 0;
    QString os;
    QString organization;
};

/// Serves incoming sessions on TCP: login, approval, and the session's screen, input and files.
class R17HostServer;
/// A rendezvous that joins an operator to a registered host without reading the session.
class R17RelayServer;
/// The password- and token-protected web console on 127.0.0.1.
class R17WebGateway;

/// What this machine announces on the local network.
struct LanAnnouncement
{
    QString id;
    QString name;
    int port = 0;
    QString os;
    QString organization;
};

/// Announces this machine on the local network and lists the peers it hears. Datagrams go to
/// the broadcast address in QUORVEL_LAN_BROADCAST (default 255.255.255.255) on LAN_DISCOVERY_PORT.
class R17LanDiscoveryService
{
public:
    static constexpr int LAN_DISCOVERY_PORT = 47821;
    /// Peers not heard for this long drop out of get_active_peers.
    static constexpr int PEER_TTL_MS = 15000;
    static constexpr int ANNOUNCE_INTERVAL_MS = 3000;

    /// self is asked for the current announcement before every datagram (the name may change).
    explicit R17LanDiscoveryService(
        std::function<LanAnnouncement()> self, int port = LAN_DISCOVERY_PORT);
    ~R17LanDiscoveryService();
    R17LanDiscoveryService(const R17LanDiscoveryService &) = delete;
    R17LanDiscoveryService &operator=(const R17LanDiscoveryService &) = delete;

    /// Binds the port and starts the announce and listen thread; throws SecurityError with a
    /// Turkish text when the port cannot be bound.
    void start();
    void stop();
    bool running() const;
    /// Announces this machine at once. Never blocks for long; safe from any thread.
    void broadcast_now();
    /// Peers heard within PEER_TTL_MS, in the order first heard.
    QVector<LanPeer> get_active_peers() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

/// Arguments of connect_to_remote_device.
struct ConnectRequest
{
    crypto_protocol::DeviceIdentity *identity = nullptr;
    QString target_input;
    QString password;
    QString requested_mode = QStringLiteral("full");
    class R17LanDiscoveryService *lan_discovery = nullptr;
    QVector<QJsonObject> saved_contacts;
    std::optional<QString> expected_fingerprint;
    std::function<void(const QString &)> status_callback;
    std::function<bool(const QString &device_id, const QString &fingerprint)> trust_callback;
};

/// Opens an outgoing session or throws crypto_protocol::SecurityError with a text for the user.
crypto_protocol::ChannelPtr connect_to_remote_device(const ConnectRequest &request);

/// True when a TCP connection to host:port opens within the time-out.
bool probe_device_online(const QString &host, int port, double timeout = 0.35);

/// One line of at most max_chars characters with control characters removed.
QString clean_text(const QString &text, int max_chars);

} // namespace network_engine
