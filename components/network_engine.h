// network_engine - outgoing connection set-up, the host and relay servers, LAN discovery, the
// local web console, the audit log, the reachability probe and text clipping for display.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include "components/crypto_protocol.h"

namespace network_engine {

/// One part of an audit record's detail, written "key=value" (the value alone when the key is
/// empty). Text that another machine chose goes here: the logger escapes it, so it can never
/// pose as another part or another record.
struct AuditField
{
    QString key;
    QString value;
};

/// Bounds of the audit log. The defaults are the application's; tests pass smaller ones.
struct AuditLimits
{
    /// A record that would take the file past this moves it to "audit.log.1" first.
    qint64 max_file_bytes = 5 * 1024 * 1024;
    /// Older files kept: "audit.log.1" (newest) to "audit.log.<kept_files>".
    int kept_files = 2;
    /// read_recent reads at most this much from the end of the log.
    qint64 max_read_bytes = 256 * 1024;
    /// A record identical to one written less than this long ago is counted, not written; the
    /// count follows as one record ending in " | Tekrar=<count>".
    std::chrono::milliseconds repeat_window{60000};
};

/// Appends audit records, one line each, to "audit.log" in the identity's configuration
/// folder (owner-only, rotated by size). Thread-safe.
class AuditLogger
{
public:
    explicit AuditLogger(const QString &config_dir, const AuditLimits &limits = AuditLimits());
    /// Writes the counts of repeats still pending.
    ~AuditLogger();
    AuditLogger(const AuditLogger &) = delete;
    AuditLogger &operator=(const AuditLogger &) = delete;

    /// kind: "INFO", "SECURITY" or "PACKAGE". Never pass a secret. detail is composed by the
    /// caller, " | " between its parts; line breaks, controls and backslashes in it are
    /// escaped, and texts longer than their bound end in "…(+N)".
    void record(const QString &kind, const QString &title, const QString &detail);
    /// The same, with the detail made of fields whose values are escaped whole. A value too
    /// long for one field ends in "…(+N)" and is followed by "Uzunluk=<code points>" and
    /// "SHA-256=<hex of its UTF-8>", so the record still names exactly what it stood for.
    void record(const QString &kind, const QString &title, const QVector<AuditField> &fields);
    /// Newest first, from the end of the log only; each record has "time", "kind", "title",
    /// "detail" (as written, escapes kept) and "raw" (the line).
    QVector<QJsonObject> read_recent(int n) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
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

class LoginRateLimiter;

/// The one folder that incoming file operations may touch, and the check that keeps every
/// requested path inside it.
class FileRootPolicy
{
public:
    /// root is created when missing and made private to this user (0700, or an access list of
    /// this account alone on Windows); symbolic links in it are resolved once here.
    explicit FileRootPolicy(const QString &root);

    /// The default root: "Quorvel_Dosyalar" in the user's home folder.
    static QString default_root();

    const QString &root() const { return m_root; }

    /// The real path for a requested one, or no value when it would leave the root. An empty
    /// request, "." and "/" name the root itself; a relative path is taken from the root. The
    /// target may be missing (a folder to create, a file to write); its parent must exist.
    std::optional<QString> resolve(const QString &requested) const;

private:
    bool inside(const QString &real) const;
    /// Whether a request (with "/" separators) names what is no file of this machine's disks:
    /// on Windows a share of another machine, a device or a file's stream; never on POSIX.
    static bool names_device_or_other_machine(const QString &request);

    QString m_root;
};

/// Serves incoming sessions on TCP: login, approval, and each session's screen, input, files,
/// commands and chat. Runs its own threads; every member is safe to call from any thread.
class R17HostServer
{
public:
    /// (approved, mode), asked on a server thread for logins with the temporary password.
    using ApprovalCallback = std::function<std::pair<bool, QString>(const QString &client_id,
        const QString &client_name, const QString &peer_ip, const QString &mode)>;
    using RelayStatusCallback = std::function<void(const QString &status, const QString &detail)>;
    using ChatCallback =
        std::function<void(const QString &client_id, const QString &sender, const QString &text)>;
    using ClipboardCallback = std::function<void(const QString &client_id, const QString &text)>;

    /// One admitted operator, as active_sessions lists it.
    struct SessionInfo
    {
        QString peer_device_id;
        QString peer_name;
        QString session_mode;
    };

    R17HostServer(crypto_protocol::DeviceIdentity &identity, const QString &session_password,
        AuditLogger &audit);
    ~R17HostServer();
    R17HostServer(const R17HostServer &) = delete;
    R17HostServer &operator=(const R17HostServer &) = delete;

    /// Listens on the identity's listen port, or on a free port when that one is taken.
    /// Returns the bound port; throws SecurityError with a Turkish text. Restartable after stop.
    int start();
    /// Ends every session and login in progress and stops listening. Safe when never started.
    void stop();
    bool running() const;
    int bound_port() const;
    /// Listen address; "0.0.0.0" unless set before start.
    void set_bind_host(const QString &host);

    QString session_password() const;
    /// A new temporary password, offered from the next login on.
    void set_session_password(const QString &password);
    /// Highest mode granted to incoming operators: "full", "view" or "file_only".
    QString host_allowed_mode() const;
    void set_host_allowed_mode(const QString &mode);
    bool allow_remote_shell() const;
    void set_allow_remote_shell(bool allow);
    bool allow_remote_unattended_setup() const;
    void set_allow_remote_unattended_setup(bool allow);
    void set_on_approval_request(ApprovalCallback callback);
    /// How long a login waits for the approval callback; APPROVAL_TIMEOUT_SECS unless set.
    void set_approval_timeout(std::chrono::milliseconds timeout);
    void set_on_relay_status(RelayStatusCallback callback);
    void set_on_chat(ChatCallback callback);
    void set_on_clipboard(ClipboardCallback callback);

    QString relay_status() const;
    QString relay_status_detail() const;

    /// Client ID ("ip:port") to the operator it names.
    QMap<QString, SessionInfo> active_sessions() const;
    /// Ends one session; false when no session has that client ID.
    bool disconnect_peer(const QString &client_id);
    /// Sends a chat line of this machine's user to one operator.
    bool send_chat(const QString &client_id, const QString &text);
    /// Hands this machine's clipboard text to every operator in full control.
    void send_clipboard(const QString &text);

    /// The only folder that incoming file operations may touch.
    const FileRootPolicy &file_policy() const;
    /// This machine's identity and audit log, for the local web console made on this server.
    crypto_protocol::DeviceIdentity &identity() const;
    AuditLogger &audit() const;
    /// The limiter of this server's logins, shared with the local web console so that
    /// guesses made there count in the same overall budget.
    LoginRateLimiter &login_limiter() const;

    /// The granted mode: the requested one, never above the allowed one.
    static QString clamp_mode(const QString &requested, const QString &allowed);

private:
    struct State;
    std::shared_ptr<State> m_state;
};
/// A rendezvous that joins an operator to a registered host and then forwards bytes it cannot
/// read: the session stays end-to-end encrypted. Hosts prove their device ID with their key.
class R17RelayServer
{
public:
    /// Connections the relay holds at once; further ones are closed at once.
    static constexpr int MAX_CONNECTIONS = 256;
    /// An operator waits this long for the host to take its connection.
    static constexpr int JOIN_TIMEOUT_MS = 5000;
    /// A joined pair that carries no byte for this long is closed.
    static constexpr int IDLE_TIMEOUT_MS = 10 * 60 * 1000;

    R17RelayServer(int port, const QString &bind_host, AuditLogger &audit);
    ~R17RelayServer();
    R17RelayServer(const R17RelayServer &) = delete;
    R17RelayServer &operator=(const R17RelayServer &) = delete;

    /// Returns the bound port (a free one when the given port is taken); throws SecurityError.
    int start();
    void stop();
    bool running() const;
    /// The bound port while running, else the configured one.
    int port() const;
    /// Device IDs registered now.
    QStringList registered_devices() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};
/// The local web console: a browser front end to a host server on 127.0.0.1 only. A login
/// with the session or the unattended password (limited per address, audited) gives a 256-bit
/// token in an HttpOnly, SameSite=Strict cookie and an anti-forgery value that every other
/// request must repeat in a header, so the cookie alone reads nothing. Requests must name the
/// console itself in Host, and state changes must be POSTs whose Origin is the console. The
/// key lock ends every token. Requests are served on the console's own threads; start and
/// stop belong to one thread.
class R17WebGateway
{
public:
    /// Connections held at once. A new one past this cuts off the oldest connection still
    /// waiting for its request, so a browser always gets in; it is refused only while every
    /// connection is being answered.
    static constexpr int MAX_CONNECTIONS = 32;
    /// From a request's first byte to its answer, however slowly the bytes come.
    static constexpr std::chrono::seconds REQUEST_DEADLINE{10};
    /// Largest request body, in bytes; larger ones are answered with 413.
    static constexpr int MAX_BODY_BYTES = 4096;
    /// Most header lines one request may carry; more are answered with 431.
    static constexpr int MAX_HEADERS = 48;
    /// A token unused for this long ends; none outlives TOKEN_MAX_AGE.
    static constexpr std::chrono::minutes TOKEN_IDLE{30};
    static constexpr std::chrono::hours TOKEN_MAX_AGE{12};

    /// bind_host must be "127.0.0.1": start refuses any other address.
    explicit R17WebGateway(R17HostServer &host_server, int port = 0,
        const QString &bind_host = QStringLiteral("127.0.0.1"));
    ~R17WebGateway();
    R17WebGateway(const R17WebGateway &) = delete;
    R17WebGateway &operator=(const R17WebGateway &) = delete;

    /// Listens on the port asked for, or on a free one when it is taken; returns the bound
    /// port. Throws crypto_protocol::SecurityError with a Turkish text.
    int start();
    /// Stops serving and ends every login token. Safe when not running.
    void stop();
    bool running() const;
    /// The bound port while running, else the one asked for.
    int port() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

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
    /// Peers not heard for this long are forgotten (unless set_peer_ttl chose another time).
    static constexpr int PEER_TTL_MS = 15000;
    /// Entries held at most, one per ID and sending address. When full, announcements of new
    /// IDs are not taken until entries expire, so known peers stay listed.
    static constexpr int MAX_PEERS = 256;
    static constexpr int ANNOUNCE_INTERVAL_MS = 3000;

    /// self is asked for the current announcement before every datagram (the name may change).
    explicit R17LanDiscoveryService(
        std::function<LanAnnouncement()> self, int port = LAN_DISCOVERY_PORT);
    /// Announces the identity's ID, name and organization with this system's name and the
    /// identity's listen port (or the port set with set_announced_port).
    explicit R17LanDiscoveryService(
        const crypto_protocol::DeviceIdentity &identity, int port = LAN_DISCOVERY_PORT);
    ~R17LanDiscoveryService();
    /// The port operators should connect to, when the host server bound another one.
    void set_announced_port(int port);
    R17LanDiscoveryService(const R17LanDiscoveryService &) = delete;
    R17LanDiscoveryService &operator=(const R17LanDiscoveryService &) = delete;

    /// Binds the port and starts the announce and listen thread; throws SecurityError with a
    /// Turkish text when the port cannot be bound.
    void start();
    void stop();
    bool running() const;
    /// Announces this machine at once. Never blocks for long; safe from any thread.
    void broadcast_now();
    /// Peers heard within the time to live, one per ID (the address first heard for it), in
    /// the order first heard.
    QVector<LanPeer> get_active_peers() const;
    /// Every address heard claiming the ID within the time to live, first heard first (at most
    /// a few). Announcements are not authenticated: whoever connects checks who answers.
    QVector<LanPeer> claims_for(const QString &id) const;
    /// Entries held now, claims of one ID counted apart; never above MAX_PEERS.
    int remembered_count() const;
    void set_peer_ttl(std::chrono::milliseconds ttl);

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
    QVector<crypto_protocol::OrderedRecord> saved_contacts;
    std::optional<QString> expected_fingerprint;
    std::function<void(const QString &)> status_callback;
    std::function<bool(const QString &device_id, const QString &fingerprint)> trust_callback;
};

/// Opens an outgoing session or throws crypto_protocol::SecurityError with a text for the user.
/// A device ID is looked for at its saved addresses, then at each address announced for it on
/// the local network, then through the relay, until the device with that ID answers; all
/// within one overall deadline.
crypto_protocol::ChannelPtr connect_to_remote_device(const ConnectRequest &request);

/// True when a TCP connection to host:port opens within the time-out.
bool probe_device_online(const QString &host, int port, double timeout = 0.35);

/// One line of at most max_chars characters with control characters removed.
QString clean_text(const QString &text, int max_chars);

} // namespace network_engine
