// AppHub - the only thing a page knows of the main window: the long-lived services, the
// launcher of outgoing sessions, the open sessions and a few shell actions. The main window
// implements it; page tests pass a fake. Events between pages are no business of the hub: the
// pages' own signals carry them, connected where the program is assembled. GUI thread only.
#pragma once

#include <QList>
#include <QString>

class HostService;
class LanService;
class QWidget;
class RelayService;
class RemoteSessionWidget;
class SessionLauncher;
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
    /// The road of every outgoing session, and its password prompt.
    virtual SessionLauncher &session_launcher() = 0;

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
};
