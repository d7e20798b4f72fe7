// The shared state of one R17HostServer: its policy, its sessions and its threads. Server
// threads hold it by shared_ptr, so none of them depends on the server object's lifetime.
#pragma once

#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

#include "components/network_engine.h"
#include "components/network_engine/listening_socket.h"
#include "components/network_engine/login_admission.h"
#include "components/network_engine/login_rate_limiter.h"

namespace network_engine {

class HostSession;

/// Admitted operators (waiting for approval or in session) served at once.
inline constexpr int MAX_SESSIONS = 32;
/// Logins in progress at once; LoginAdmission shares them between peer addresses.
inline constexpr int MAX_PENDING_LOGINS = LoginAdmission::MAX_PENDING_LOGINS;
/// From the accepted socket to the checked password; approval has its own bound.
inline constexpr std::chrono::milliseconds LOGIN_DEADLINE{10000};

struct R17HostServer::State
{
    State(crypto_protocol::DeviceIdentity &id, AuditLogger &log, const QString &password)
        : identity(id)
        , audit(log)
        , files(FileRootPolicy::default_root())
        , session_password(password)
    {
    }

    crypto_protocol::DeviceIdentity &identity;
    AuditLogger &audit;
    FileRootPolicy files;
    LoginRateLimiter limiter;

    mutable std::mutex policy_mutex; // guards the policy and the callbacks
    QString session_password;
    QString host_allowed_mode = QStringLiteral("full");
    bool allow_remote_shell = false;
    bool allow_remote_unattended_setup = false;
    ApprovalCallback on_approval_request;
    std::chrono::milliseconds approval_timeout{
        std::chrono::seconds(crypto_protocol::APPROVAL_TIMEOUT_SECS)};
    RelayStatusCallback on_relay_status;
    ChatCallback on_chat;
    ClipboardCallback on_clipboard;
    QString relay_status = QStringLiteral("connecting");
    QString relay_status_detail;

    QString bind_host = QStringLiteral("0.0.0.0");
    std::atomic<bool> stopping{false};
    std::atomic<int> bound_port{0};
    ListeningSocket listener;
    std::thread accept_thread;

    /// Where a connection is: logging in (no password proven yet), admitted (password proven,
    /// waiting for approval or in session), or cut off and ending.
    enum class Stage { Login, Admitted, Ending };

    struct Connection
    {
        std::thread thread;
        // Shut down by stop() or an eviction to abort a login in progress.
        socket_platform::NativeSocket fd = socket_platform::NO_SOCKET;
        QString client_id;
        QString peer_ip;
        Stage stage = Stage::Login;
        std::chrono::steady_clock::time_point started;
        std::shared_ptr<HostSession> session;
        SessionInfo info;
        bool done = false;

        /// Ends a login in progress; call with connections_mutex held.
        void cut_off();
    };
    mutable std::mutex connections_mutex; // guards connections and admission
    std::list<Connection> connections;
    LoginAdmission admission;

    template <typename T> T policy(T State::*field) const
    {
        std::lock_guard<std::mutex> lock(policy_mutex);
        return this->*field;
    }

    std::thread relay_thread;
    std::atomic<socket_platform::NativeSocket> relay_fd{socket_platform::NO_SOCKET};
    std::mutex relay_wait_mutex;
    std::condition_variable relay_wake;

    void accept_loop();
    /// Keeps this machine registered at its relay and takes the connections it announces.
    void relay_loop();
    bool relay_session(socket_platform::NativeSocket fd, const QString &host, int port);
    void open_relayed(const QString &token, const QString &host, int port);
    void set_relay_status(const QString &status, const QString &detail);
    /// Runs a connection that arrived on socket (accepted, or joined through the relay).
    void spawn_connection(
        socket_platform::UniqueSocket socket, const QString &client_id, const QString &peer_ip);
    /// Cuts off logins in progress so that a new one from peer_ip fits its share. Call with
    /// connections_mutex held.
    void make_room_for_login(const QString &peer_ip);
    /// Waits before a password check that the limiter holds back; returns early when the
    /// server stops or the login is cut off.
    void hold_back(const Connection *conn, std::chrono::milliseconds delay) const;
    /// Cuts off logins that have run past the login deadline.
    void expire_logins();
    /// Moves a login whose password matched to the admitted sessions; false when they are full.
    bool promote_to_session(Connection *conn);
    void serve_connection(
        Connection *conn, socket_platform::NativeSocket fd, const QString &peer_ip);
    /// With the identity's key lock on, refuses (and records) every device but the
    /// controller; true when the login may go on.
    bool admitted_by_key_lock(crypto_protocol::HostLogin &login, const QString &peer_ip);
    void check_password(Connection *conn, crypto_protocol::HostLogin &login, const QString &device,
        const QString &peer_ip);
    void admit_or_refuse(Connection *conn, crypto_protocol::HostLogin &login,
        const crypto_protocol::LoginRequest &req, const QString &device, const QString &peer_ip);
    /// Joins and drops the connections whose threads have ended. Call with connections_mutex
    /// held.
    void reap_finished();
};

} // namespace network_engine
