// AppHub - the only thing a page knows of the main window: the long-lived services, the open
// outgoing sessions and a few shell actions. The main window implements it; page tests pass
// a fake. GUI thread only, except request_incoming_session_approval.
#pragma once

#include <optional>
#include <utility>

#include <QList>
#include <QString>

struct HostAccessChoice;
class HostService;
class LanService;
class QBoxLayout;
class QWidget;
class RelayService;
class RemoteSessionWidget;
class WebGatewayService;

namespace crypto_protocol {
class DeviceIdentity;
class EncryptedContactVault;
} // namespace crypto_protocol

namespace network_engine {
class AuditLogger;
}

/// Page numbers of the page stack.
inline constexpr int PAGE_CONNECT = 0;
inline constexpr int PAGE_DIRECTORY = 1;
inline constexpr int PAGE_SESSIONS = 2;
inline constexpr int PAGE_FILES = 3;
inline constexpr int PAGE_SETUP = 4;
inline constexpr int PAGE_SECURITY = 5;
inline constexpr int PAGE_COUNT = 6;

/// What the connection centre's password prompt was answered with.
struct ConnectPromptAnswer
{
    QString password;
    /// The name given to the machine, trimmed; may be empty.
    QString machine_name;
    QString mode;
};

class AppHub
{
public:
    virtual ~AppHub() = default;

    virtual crypto_protocol::DeviceIdentity &identity() = 0;
    virtual network_engine::AuditLogger &audit() = 0;
    virtual crypto_protocol::EncryptedContactVault &vault() = 0;
    virtual RelayService &relay_server() = 0;
    virtual HostService &host_server() = 0;
    virtual LanService &lan_discovery() = 0;

    /// The temporary password operators connect with.
    virtual QString session_password() const = 0;
    /// Replaces it here and on the host server.
    virtual void set_session_password(const QString &password) = 0;
    /// The port on which this machine is reachable.
    virtual int bound_port() const = 0;
    virtual int web_port() const = 0;
    virtual void set_web_port(int port) = 0;
    /// The local web console while one exists, else null. A real close stops it.
    virtual WebGatewayService *web_gateway() = 0;
    /// Makes a new console on the host server and keeps it as web_gateway(), not started yet.
    /// Throws crypto_protocol::SecurityError.
    virtual WebGatewayService &create_web_gateway(int port, const QString &bind_host) = 0;
    /// Drops the console after its stop.
    virtual void clear_web_gateway() = 0;

    /// The open outgoing sessions, docked or detached, in opening order.
    virtual const QList<RemoteSessionWidget *> &client_sessions() const = 0;
    /// Hosts a new session: wires it to the shell and the pages, lists it and makes its tab
    /// current. The caller starts the session's worker afterwards.
    virtual void add_client_session(RemoteSessionWidget *panel) = 0;
    /// Redraws the sessions page and tells the pages (after a rename, for example).
    virtual void refresh_sessions() = 0;

    /// Selects a page as its navigation button does.
    virtual void show_page(int index) = 0;
    virtual void show_status(const QString &text, int timeout_ms) = 0;
    /// Lays the current page's card rows out for the window's width.
    virtual void apply_responsive_layout() = 0;
    /// Never shown; the device-name handlers keep a summary of this machine in it.
    virtual void set_header_id_text(const QString &text) = 0;
    /// Parent for message boxes and dialogs.
    virtual QWidget *dialog_parent() = 0;

    /// The security page's incoming-access choices, applied to the host server by the
    /// connection centre, which also records the change in the audit log.
    virtual void apply_host_security_policy(const HostAccessChoice &choice) = 0;

    // Routes between pages. The main window hands each to the page that owns it; a hub without
    // that page does nothing.
    /// Connection centre: the entry of every outgoing session.
    virtual void start_remote_connection(const QString &, const QString &, const QString &) { }
    /// Connection centre: puts the target into the connect form, then connects as the form's
    /// button does (the typed password is used, a missing one is asked).
    virtual void connect_form_target(const QString &) { }
    /// Connection centre: asks for the far machine's unattended-access password, a name and the
    /// mode in its prompt; no value when the operator cancels.
    virtual std::optional<ConnectPromptAnswer> ask_connect_password(
        const QString &, const QString &, const QString &)
    {
        return std::nullopt;
    }
    /// Connection centre: the quick-access row that the directory fills; null without it.
    virtual QBoxLayout *quick_access_row() { return nullptr; }
    /// Directory: saved machines, names or pins changed; the tree and the cards are redrawn.
    virtual void contacts_changed() { }
    /// Directory: saves the target typed into the connect form.
    virtual void save_target_to_directory(const QString &) { }

    /// Host-server thread: asks the local user through the GUI thread and waits, at most
    /// APPROVAL_TIMEOUT_SECS; a time-out refuses. Returns (approved, mode).
    virtual std::pair<bool, QString> request_incoming_session_approval(const QString &client_id,
        const QString &client_name, const QString &peer_ip, const QString &mode) = 0;
};
