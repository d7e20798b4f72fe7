// ServiceFactory - makes the main window's long-lived services, the launcher of outgoing
// sessions among them, and answers the system service's state and whether there is a tray.
// The real one uses the components; tests give recording fakes.
#pragma once

#include <memory>

#include <QString>

#include "app/shell/host_service.h"
#include "app/shell/lan_service.h"
#include "app/shell/relay_service.h"
#include "app/shell/web_gateway_service.h"
#include "components/crypto_protocol.h"
#include "components/network_engine.h"

class AppHub;
class SessionLauncher;

class ServiceFactory
{
public:
    virtual ~ServiceFactory() = default;

    virtual std::unique_ptr<crypto_protocol::DeviceIdentity> make_identity() = 0;
    virtual void apply_agent_preset(crypto_protocol::DeviceIdentity &identity) = 0;
    virtual QString make_session_password() = 0;
    virtual std::unique_ptr<network_engine::AuditLogger> make_audit(const QString &config_dir) = 0;
    virtual std::unique_ptr<crypto_protocol::EncryptedContactVault> make_vault(
        const crypto_protocol::DeviceIdentity &identity) = 0;
    virtual std::unique_ptr<RelayService> make_relay(
        int port, const QString &bind_host, network_engine::AuditLogger &audit) = 0;
    virtual std::unique_ptr<HostService> make_host(crypto_protocol::DeviceIdentity &identity,
        const QString &session_password, network_engine::AuditLogger &audit) = 0;
    virtual std::unique_ptr<LanService> make_lan(
        const crypto_protocol::DeviceIdentity &identity) = 0;
    /// A local web console on the host server, not started yet; throws
    /// crypto_protocol::SecurityError.
    virtual std::unique_ptr<WebGatewayService> make_web_gateway(
        HostService &host, int port, const QString &bind_host) = 0;
    /// The road of the outgoing sessions; it reaches the services and the shell through hub.
    virtual std::unique_ptr<SessionLauncher> make_launcher(AppHub &hub) = 0;

    /// Asked once on the GUI thread at start, then for every status tick on the status
    /// watcher's worker thread: both must be safe to call from there and may block briefly.
    virtual QString system_service_state() = 0;
    virtual bool system_service_active() = 0;
    /// Whether the desktop offers a system tray to hide the window to. GUI thread.
    virtual bool desktop_has_tray() = 0;
};
