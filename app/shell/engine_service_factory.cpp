#include "app/shell/engine_service_factory.h"

#include <QSystemTrayIcon>

#include "app/launch/connect_flow.h"
#include "components/r17_remote_agent.h"

namespace {

using network_engine::R17HostServer;

class EngineRelay : public RelayService
{
public:
    EngineRelay(int port, const QString &bind_host, network_engine::AuditLogger &audit)
        : m_server(port, bind_host, audit)
    {
    }
    int start() override { return m_server.start(); }
    void stop() override { m_server.stop(); }
    bool running() const override { return m_server.running(); }
    int port() const override { return m_server.port(); }

private:
    network_engine::R17RelayServer m_server;
};

class EngineLan : public LanService
{
public:
    explicit EngineLan(const crypto_protocol::DeviceIdentity &identity)
        : m_service(identity)
    {
    }
    void start() override { m_service.start(); }
    void stop() override { m_service.stop(); }
    bool running() const override { return m_service.running(); }
    void set_announced_port(int port) override { m_service.set_announced_port(port); }
    void broadcast_now() override { m_service.broadcast_now(); }
    QVector<network_engine::LanPeer> get_active_peers() const override
    {
        return m_service.get_active_peers();
    }
    network_engine::R17LanDiscoveryService *engine() override { return &m_service; }

private:
    network_engine::R17LanDiscoveryService m_service;
};

class EngineHost : public HostService
{
public:
    EngineHost(crypto_protocol::DeviceIdentity &identity, const QString &session_password,
        network_engine::AuditLogger &audit)
        : m_server(identity, session_password, audit)
    {
        // Where the machine may only be reached locally (tests, a locked-down setup).
        const QString bind = qEnvironmentVariable("QUORVEL_HOST_BIND");
        if (!bind.isEmpty())
            m_server.set_bind_host(bind);
    }
    int start() override { return m_server.start(); }
    void stop() override { m_server.stop(); }
    bool running() const override { return m_server.running(); }
    QString session_password() const override { return m_server.session_password(); }
    void set_session_password(const QString &p) override { m_server.set_session_password(p); }
    QString host_allowed_mode() const override { return m_server.host_allowed_mode(); }
    void set_host_allowed_mode(const QString &m) override { m_server.set_host_allowed_mode(m); }
    bool allow_remote_shell() const override { return m_server.allow_remote_shell(); }
    void set_allow_remote_shell(bool a) override { m_server.set_allow_remote_shell(a); }
    bool allow_remote_unattended_setup() const override
    {
        return m_server.allow_remote_unattended_setup();
    }
    void set_allow_remote_unattended_setup(bool a) override
    {
        m_server.set_allow_remote_unattended_setup(a);
    }
    void set_on_approval_request(R17HostServer::ApprovalCallback cb) override
    {
        m_server.set_on_approval_request(std::move(cb));
    }
    void set_on_relay_status(R17HostServer::RelayStatusCallback cb) override
    {
        m_server.set_on_relay_status(std::move(cb));
    }
    void set_on_chat(R17HostServer::ChatCallback cb) override
    {
        m_server.set_on_chat(std::move(cb));
    }
    void set_on_clipboard(R17HostServer::ClipboardCallback cb) override
    {
        m_server.set_on_clipboard(std::move(cb));
    }
    QString relay_status() const override { return m_server.relay_status(); }
    QString relay_status_detail() const override { return m_server.relay_status_detail(); }
    QMap<QString, SessionInfo> active_sessions() const override
    {
        return m_server.active_sessions();
    }
    bool disconnect_peer(const QString &id) override { return m_server.disconnect_peer(id); }
    bool send_chat(const QString &id, const QString &text) override
    {
        return m_server.send_chat(id, text);
    }
    void send_clipboard(const QString &text) override { m_server.send_clipboard(text); }
    QString file_root() const override { return m_server.file_policy().root(); }
    R17HostServer *engine() override { return &m_server; }

private:
    R17HostServer m_server;
};

class EngineWebGateway : public WebGatewayService
{
public:
    EngineWebGateway(R17HostServer &host, int port, const QString &bind_host)
        : m_gateway(host, port, bind_host)
    {
    }
    int start() override { return m_gateway.start(); }
    void stop() override { m_gateway.stop(); }

private:
    network_engine::R17WebGateway m_gateway;
};

} // namespace

std::unique_ptr<crypto_protocol::DeviceIdentity> EngineServiceFactory::make_identity()
{
    return std::make_unique<crypto_protocol::DeviceIdentity>();
}

void EngineServiceFactory::apply_agent_preset(crypto_protocol::DeviceIdentity &identity)
{
    r17_remote_agent::apply_agent_preset_if_present(identity);
}

QString EngineServiceFactory::make_session_password()
{
    return crypto_protocol::generate_random_session_password();
}

std::unique_ptr<network_engine::AuditLogger> EngineServiceFactory::make_audit(
    const QString &config_dir)
{
    return std::make_unique<network_engine::AuditLogger>(config_dir);
}

std::unique_ptr<crypto_protocol::EncryptedContactVault> EngineServiceFactory::make_vault(
    const crypto_protocol::DeviceIdentity &identity)
{
    return std::make_unique<crypto_protocol::EncryptedContactVault>(identity);
}

std::unique_ptr<RelayService> EngineServiceFactory::make_relay(
    int port, const QString &bind_host, network_engine::AuditLogger &audit)
{
    return std::make_unique<EngineRelay>(port, bind_host, audit);
}

std::unique_ptr<HostService> EngineServiceFactory::make_host(
    crypto_protocol::DeviceIdentity &identity, const QString &session_password,
    network_engine::AuditLogger &audit)
{
    return std::make_unique<EngineHost>(identity, session_password, audit);
}

std::unique_ptr<LanService> EngineServiceFactory::make_lan(
    const crypto_protocol::DeviceIdentity &identity)
{
    return std::make_unique<EngineLan>(identity);
}

QString EngineServiceFactory::system_service_state()
{
    return r17_remote_agent::system_service_state();
}

bool EngineServiceFactory::system_service_active()
{
    return r17_remote_agent::system_service_active();
}

std::unique_ptr<SessionLauncher> EngineServiceFactory::make_launcher(AppHub &hub)
{
    return std::make_unique<ConnectFlow>(hub);
}

bool EngineServiceFactory::desktop_has_tray()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

std::unique_ptr<WebGatewayService> EngineServiceFactory::make_web_gateway(
    HostService &host, int port, const QString &bind_host)
{
    R17HostServer *server = host.engine();
    if (!server)
        throw crypto_protocol::SecurityError(
            QStringLiteral("Bu bilgisayarın gelen bağlantı sunucusu yok; web konsolu açılamaz."));
    return std::make_unique<EngineWebGateway>(*server, port, bind_host);
}
