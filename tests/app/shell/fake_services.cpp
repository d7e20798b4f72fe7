#include "tests/app/shell/fake_services.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include "components/crypto_protocol.h"
#include "tests/support/fake_hub.h"

using network_engine::R17HostServer;

void FakeServiceLog::hit(const QString &event)
{
    events.append(event);
    if (fail_at.contains(event))
        throw crypto_protocol::SecurityError(QStringLiteral("Sahte hata: ") + event);
}

void FakeServiceLog::set_service(const QString &state, bool active, int block_ms)
{
    const QMutexLocker lock(&m_service_lock);
    m_service_state = state;
    m_service_active = active;
    m_service_block_ms = block_ms;
}

QString FakeServiceLog::service_state() const
{
    const QMutexLocker lock(&m_service_lock);
    return m_service_state;
}

bool FakeServiceLog::service_active() const
{
    const QMutexLocker lock(&m_service_lock);
    return m_service_active;
}

void FakeServiceLog::block_service() const
{
    int block_ms = 0;
    {
        const QMutexLocker lock(&m_service_lock);
        block_ms = m_service_block_ms;
    }
    if (block_ms <= 0)
        return;
    QElapsedTimer clock;
    clock.start();
    while (!clock.hasExpired(block_ms) && !QThread::currentThread()->isInterruptionRequested())
        QThread::msleep(5);
}

namespace {

class FakeRelay : public RelayService
{
public:
    FakeRelay(std::shared_ptr<FakeServiceLog> log, int port)
        : m_log(std::move(log))
        , m_port(port)
    {
    }
    int start() override
    {
        m_log->hit(QStringLiteral("relay start"));
        m_running = true;
        return m_port;
    }
    void stop() override
    {
        m_log->hit(QStringLiteral("relay stop"));
        m_running = false;
    }
    bool running() const override { return m_running; }
    int port() const override { return m_port; }

private:
    std::shared_ptr<FakeServiceLog> m_log;
    int m_port;
    bool m_running = false;
};

class FakeLan : public LanService
{
public:
    explicit FakeLan(std::shared_ptr<FakeServiceLog> log)
        : m_log(std::move(log))
    {
    }
    void start() override { m_log->hit(QStringLiteral("lan start")); }
    void stop() override { m_log->hit(QStringLiteral("lan stop")); }
    bool running() const override { return true; }
    void set_announced_port(int port) override
    {
        m_log->hit(QStringLiteral("lan port %1").arg(port));
    }
    void broadcast_now() override { }
    QVector<network_engine::LanPeer> get_active_peers() const override { return {}; }
    network_engine::R17LanDiscoveryService *engine() override { return nullptr; }

private:
    std::shared_ptr<FakeServiceLog> m_log;
};

class FakeHost : public HostService
{
public:
    explicit FakeHost(std::shared_ptr<FakeServiceLog> log)
        : m_log(std::move(log))
    {
    }
    int start() override
    {
        m_log->hit(QStringLiteral("host start"));
        if (m_log->host_start_fails)
            throw crypto_protocol::SecurityError(QStringLiteral("Bağlantı noktası dolu."));
        m_log->host_running = true;
        return m_log->host_start_port;
    }
    void stop() override
    {
        m_log->hit(QStringLiteral("host stop"));
        if (m_log->host_stop_fails)
            throw crypto_protocol::SecurityError(QStringLiteral("Durdurulamadı."));
        m_log->host_running = false;
    }
    bool running() const override { return m_log->host_running; }
    QString session_password() const override { return m_password; }
    void set_session_password(const QString &p) override { m_password = p; }
    QString host_allowed_mode() const override { return m_mode; }
    void set_host_allowed_mode(const QString &m) override
    {
        m_mode = m;
        m_log->hit(QStringLiteral("host mode ") + m);
    }
    bool allow_remote_shell() const override { return m_shell; }
    void set_allow_remote_shell(bool a) override
    {
        m_shell = a;
        m_log->hit(a ? QStringLiteral("host shell on") : QStringLiteral("host shell off"));
    }
    bool allow_remote_unattended_setup() const override { return m_setup; }
    void set_allow_remote_unattended_setup(bool a) override
    {
        m_setup = a;
        m_log->hit(a ? QStringLiteral("host setup on") : QStringLiteral("host setup off"));
    }
    void set_on_approval_request(R17HostServer::ApprovalCallback) override { }
    void set_on_relay_status(R17HostServer::RelayStatusCallback cb) override
    {
        if (cb)
            m_log->hit(QStringLiteral("host relay callback"));
        m_log->on_relay_status = std::move(cb);
    }
    void set_on_chat(R17HostServer::ChatCallback cb) override { m_log->on_chat = std::move(cb); }
    void set_on_clipboard(R17HostServer::ClipboardCallback cb) override
    {
        m_log->on_clipboard = std::move(cb);
    }
    QString relay_status() const override { return m_log->relay_status; }
    QString relay_status_detail() const override { return m_log->relay_status_detail; }
    QMap<QString, SessionInfo> active_sessions() const override { return m_log->incoming; }
    bool disconnect_peer(const QString &id) override
    {
        m_log->disconnected_peers.append(id);
        return true;
    }
    bool send_chat(const QString &client_id, const QString &text) override
    {
        if (m_log->chat_send_fails)
            return false;
        m_log->chat_sent.append(client_id + QLatin1Char('|') + text);
        return true;
    }
    void send_clipboard(const QString &text) override { m_log->clipboard_sent.append(text); }
    QString file_root() const override { return m_log->file_root; }
    R17HostServer *engine() override { return nullptr; }

private:
    std::shared_ptr<FakeServiceLog> m_log;
    QString m_password;
    QString m_mode;
    bool m_shell = true;
    bool m_setup = true;
};

class FakeWebGateway : public WebGatewayService
{
public:
    FakeWebGateway(std::shared_ptr<FakeServiceLog> log, int port)
        : m_log(std::move(log))
        , m_port(port)
    {
    }
    int start() override
    {
        m_log->hit(QStringLiteral("web start"));
        if (m_log->web_start_fails)
            throw crypto_protocol::SecurityError(QStringLiteral("Port açılamadı."));
        return m_log->web_start_port ? m_log->web_start_port : m_port;
    }
    void stop() override { m_log->hit(QStringLiteral("web stop")); }

private:
    std::shared_ptr<FakeServiceLog> m_log;
    int m_port;
};

} // namespace

FakeServiceFactory::FakeServiceFactory(std::shared_ptr<FakeServiceLog> log, QString config_dir)
    : m_log(std::move(log))
    , m_config_dir(std::move(config_dir))
{
}

std::unique_ptr<crypto_protocol::DeviceIdentity> FakeServiceFactory::make_identity()
{
    m_log->hit(QStringLiteral("identity"));
    return std::make_unique<crypto_protocol::DeviceIdentity>(m_config_dir);
}

void FakeServiceFactory::apply_agent_preset(crypto_protocol::DeviceIdentity &)
{
    m_log->hit(QStringLiteral("preset"));
}

QString FakeServiceFactory::make_session_password()
{
    m_log->hit(QStringLiteral("password"));
    return QStringLiteral("gecici12");
}

std::unique_ptr<network_engine::AuditLogger> FakeServiceFactory::make_audit(
    const QString &config_dir)
{
    m_log->hit(QStringLiteral("audit"));
    return std::make_unique<network_engine::AuditLogger>(config_dir);
}

std::unique_ptr<crypto_protocol::EncryptedContactVault> FakeServiceFactory::make_vault(
    const crypto_protocol::DeviceIdentity &identity)
{
    m_log->hit(QStringLiteral("vault"));
    return std::make_unique<crypto_protocol::EncryptedContactVault>(identity);
}

std::unique_ptr<RelayService> FakeServiceFactory::make_relay(
    int port, const QString &bind_host, network_engine::AuditLogger &)
{
    m_log->hit(QStringLiteral("relay create %1:%2").arg(bind_host).arg(port));
    return std::make_unique<FakeRelay>(m_log, port);
}

std::unique_ptr<HostService> FakeServiceFactory::make_host(crypto_protocol::DeviceIdentity &,
    const QString &session_password, network_engine::AuditLogger &)
{
    m_log->hit(QStringLiteral("host create ") + session_password);
    return std::make_unique<FakeHost>(m_log);
}

std::unique_ptr<LanService> FakeServiceFactory::make_lan(const crypto_protocol::DeviceIdentity &)
{
    m_log->hit(QStringLiteral("lan create"));
    return std::make_unique<FakeLan>(m_log);
}

QString FakeServiceFactory::system_service_state()
{
    m_log->block_service();
    return m_log->service_state();
}

bool FakeServiceFactory::system_service_active()
{
    ++m_log->service_active_calls;
    m_log->block_service();
    return m_log->service_active();
}

std::unique_ptr<WebGatewayService> FakeServiceFactory::make_web_gateway(
    HostService &, int port, const QString &bind_host)
{
    m_log->hit(QStringLiteral("web create %1:%2").arg(bind_host).arg(port));
    return std::make_unique<FakeWebGateway>(m_log, port);
}

std::unique_ptr<SessionLauncher> FakeServiceFactory::make_launcher(AppHub &)
{
    return std::make_unique<RecordingLauncher>();
}
