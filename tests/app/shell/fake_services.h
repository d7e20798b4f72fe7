// FakeServices - recording stand-ins for the main window's servers, and a factory that makes
// them beside a real identity, audit log and vault in a temporary folder. Every call of
// interest is appended to one shared event list, so tests can read the order across services.
#pragma once

#include <atomic>
#include <memory>

#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include "app/shell/service_factory.h"

/// What the fakes share with the test that made them.
struct FakeServiceLog
{
    QStringList events;
    int host_start_port = 52001;
    bool host_start_fails = false;
    bool host_stop_fails = false;
    /// Step names ("lan create", "host start"...) that throw when reached.
    QStringList fail_at;
    bool host_running = false;
    QMap<QString, HostService::SessionInfo> incoming;
    QStringList disconnected_peers;
    QStringList clipboard_sent;
    /// "client id|text" of each chat line this machine's user sent.
    QStringList chat_sent;
    bool chat_send_fails = false;
    QString file_root;
    network_engine::R17HostServer::ClipboardCallback on_clipboard;
    network_engine::R17HostServer::ChatCallback on_chat;
    network_engine::R17HostServer::RelayStatusCallback on_relay_status;
    QString relay_status;
    QString relay_status_detail;
    /// What the web console's start answers; it throws when web_start_fails.
    int web_start_port = 0;
    bool web_start_fails = false;
    /// Whether the desktop offers a system tray.
    bool desktop_tray = false;

    void hit(const QString &event);

    /// What the service manager answers. Read on the status watcher's thread, so set here.
    /// Each answer takes `block_ms` (it ends early when that thread is asked to stop).
    void set_service(const QString &state, bool active = true, int block_ms = 0);
    QString service_state() const;
    bool service_active() const;
    /// Sleeps for the set answer time. Caller's thread.
    void block_service() const;
    /// How often the agent was asked whether it answers.
    std::atomic<int> service_active_calls{0};

private:
    mutable QMutex m_service_lock;
    QString m_service_state = QStringLiteral("not installed");
    bool m_service_active = true;
    int m_service_block_ms = 0;
};

class FakeServiceFactory : public ServiceFactory
{
public:
    FakeServiceFactory(std::shared_ptr<FakeServiceLog> log, QString config_dir);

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
    QString system_service_state() override;
    bool system_service_active() override;
    bool desktop_has_tray() override { return m_log->desktop_tray; }
    /// A launcher that only records what it was asked.
    std::unique_ptr<SessionLauncher> make_launcher(AppHub &hub) override;

private:
    std::shared_ptr<FakeServiceLog> m_log;
    QString m_config_dir;
};
