// ShellServices - the main window's long-lived services: created in their fixed order,
// stopped in theirs, and never left running behind a window that failed or went away.
#pragma once

#include <memory>

#include <QString>

#include "app/shell/host_service.h"
#include "app/shell/lan_service.h"
#include "app/shell/relay_service.h"
#include "app/shell/web_gateway_service.h"
#include "components/crypto_protocol.h"
#include "components/network_engine.h"

class ServiceFactory;

class ShellServices
{
public:
    /// Creates and starts everything. on_relay_status is installed on the host server before
    /// it starts. A failing step stops what already runs and rethrows.
    ShellServices(ServiceFactory &factory,
        network_engine::R17HostServer::RelayStatusCallback on_relay_status);
    ~ShellServices();
    ShellServices(const ShellServices &) = delete;
    ShellServices &operator=(const ShellServices &) = delete;

    /// Host server, LAN discovery, web console, relay: in that order, each once. Callbacks
    /// into the window are removed first. A failing stop is logged and the rest still runs.
    void shutdown() noexcept;
    bool is_shut_down() const { return m_shut_down; }

    crypto_protocol::DeviceIdentity &identity() { return *m_identity; }
    const QString &session_password() const { return m_session_password; }
    void set_session_password(const QString &password);
    network_engine::AuditLogger &audit() { return *m_audit; }
    crypto_protocol::EncryptedContactVault &vault() { return *m_vault; }
    RelayService &relay_server() { return *m_relay; }
    HostService &host_server() { return *m_host; }
    LanService &lan_discovery() { return *m_lan; }

    /// The system service's state as read once at start, before the host server was started.
    const QString &service_state_at_start() const { return m_service_state_at_start; }
    int bound_port() const { return m_bound_port; }
    /// The port is announced on the LAN too.
    void set_bound_port(int port);
    int web_port() const { return m_web_port; }
    void set_web_port(int port) { m_web_port = port; }
    /// The local web console while one exists, else null.
    WebGatewayService *web_gateway() { return m_web_gateway.get(); }
    /// Makes a new console on the host server and keeps it, not started; a console still
    /// held is stopped and dropped first. Throws crypto_protocol::SecurityError.
    WebGatewayService &create_web_gateway(int port, const QString &bind_host);
    /// Drops the console; the caller has stopped it.
    void clear_web_gateway() { m_web_gateway.reset(); }

private:
    void _create(ServiceFactory &factory,
        network_engine::R17HostServer::RelayStatusCallback on_relay_status);
    template <typename Step> static void _guarded(const char *what, Step &&step) noexcept;

    std::unique_ptr<crypto_protocol::DeviceIdentity> m_identity;
    QString m_session_password;
    std::unique_ptr<network_engine::AuditLogger> m_audit;
    std::unique_ptr<crypto_protocol::EncryptedContactVault> m_vault;
    std::unique_ptr<RelayService> m_relay;
    std::unique_ptr<HostService> m_host;
    std::unique_ptr<LanService> m_lan;
    ServiceFactory *m_factory = nullptr;
    std::unique_ptr<WebGatewayService> m_web_gateway;
    QString m_service_state_at_start;
    int m_bound_port = 0;
    int m_web_port = 0;
    bool m_shut_down = false;
};
