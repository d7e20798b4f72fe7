// EngineServiceFactory - the real services: the network engine's servers, the identity and
// vault of the cryptography component, and the agent tools' view of the system service.
#pragma once

#include "app/shell/service_factory.h"

class EngineServiceFactory : public ServiceFactory
{
public:
    std::unique_ptr<crypto_protocol::DeviceIdentity> make_identity() override;
    void apply_agent_preset(crypto_protocol::DeviceIdentity &identity) override;
    QString make_session_password() override;
    std::unique_ptr<network_engine::AuditLogger> make_audit(const QString &config_dir) override;
    std::unique_ptr<crypto_protocol::EncryptedContactVault> make_vault(
        const crypto_protocol::DeviceIdentity &identity) override;
    std::unique_ptr<RelayService> make_relay(
        int port, const QString &bind_host, network_engine::AuditLogger &audit) override;
    std::unique_ptr<HostService> make_host(crypto_protocol::DeviceIdentity &identity,
        const QString &session_password, network_engine::AuditLogger &audit) override;
    std::unique_ptr<LanService> make_lan(const crypto_protocol::DeviceIdentity &identity) override;
    std::unique_ptr<WebGatewayService> make_web_gateway(
        HostService &host, int port, const QString &bind_host) override;
    std::unique_ptr<SessionLauncher> make_launcher(AppHub &hub) override;
    QString system_service_state() override;
    bool system_service_active() override;
    bool desktop_has_tray() override;
};
