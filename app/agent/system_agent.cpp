#include "app/agent/system_agent.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "app/agent/agent_summary.h"
#include "app/agent/single_instance_lock.h"
#include "app/shell/host_desktop_bridge.h"
#include "app/shell/host_service.h"
#include "app/shell/lan_service.h"
#include "app/shell/service_factory.h"
#include "components/crypto_protocol.h"
#include "components/network_engine.h"
#include "components/r17_remote_agent.h"

SystemAgent::SystemAgent(ServiceFactory &factory, AgentPlace place, QObject *parent)
    : QObject(parent)
    , m_factory(factory)
    , m_place(std::move(place))
{
}

SystemAgent::~SystemAgent()
{
    stop();
}

bool SystemAgent::start()
{
    bool started = false;
    try {
        started = _start();
    } catch (const crypto_protocol::SecurityError &e) {
        m_error = e.message();
    }
    if (started)
        return true;
    stop();
    // The status of an agent that holds the place is that agent's; it stays as it is.
    if (!m_already_running)
        _write_status();
    return false;
}

bool SystemAgent::_start()
{
    if (!_take_place())
        return false;
    _take_handed_over_preset();
    m_identity = std::make_unique<crypto_protocol::DeviceIdentity>(m_place.config_dir);
    // Before any port is read, so that the preset's ports count.
    m_factory.apply_agent_preset(*m_identity);
    m_audit = m_factory.make_audit(m_place.config_dir);
    if (m_preset_refusal)
        m_audit->record(QStringLiteral("SECURITY"), QStringLiteral("Ajan Ayar Dosyası Reddedildi"),
            *m_preset_refusal);
    _start_servers();
    m_audit->record(QStringLiteral("INFO"), QStringLiteral("Erişim Ajanı Başlatıldı"),
        QVector<network_engine::AuditField>{{QStringLiteral("Cihaz ID"), m_identity->device_id()},
            {QStringLiteral("Port"), QString::number(m_bound_port)},
            {QStringLiteral("Klasör"), QDir::toNativeSeparators(m_place.config_dir)}});
    _write_status();
    return true;
}

bool SystemAgent::_take_place()
{
    if (!m_place.prepare(&m_error))
        return false;
    m_lock = SingleInstanceLock::acquire(
        QDir(m_place.config_dir).filePath(QLatin1String(AGENT_LOCK_FILE)), &m_error,
        &m_already_running);
    return m_lock != nullptr;
}

void SystemAgent::_take_handed_over_preset()
{
    const QString handed =
        QDir(m_place.handover_dir).filePath(QLatin1String(r17_remote_agent::AGENT_PRESET_FILE));
    if (!QFile::exists(handed))
        return;
    QString problem;
    if (!r17_remote_agent::place_agent_preset(handed, m_place.config_dir, &problem))
        m_preset_refusal = problem;
    // Taken either way: it is applied once, and a refusal is reported once, at this start.
    QFile::remove(handed);
}

void SystemAgent::_start_servers()
{
    m_host = m_factory.make_host(*m_identity, m_factory.make_session_password(), *m_audit);
    m_host->set_host_allowed_mode(QStringLiteral("full"));
    m_host->set_allow_remote_shell(false);
    m_host->set_allow_remote_unattended_setup(false);
    m_bound_port = m_host->start();
    m_bridge = new HostDesktopBridge(*m_host, this);
    m_lan = m_factory.make_lan(*m_identity);
    m_lan->set_announced_port(m_bound_port);
    try {
        m_lan->start();
    } catch (const crypto_protocol::SecurityError &e) {
        // Reachable by address and through the relay still: the agent serves on without it.
        m_audit->record(
            QStringLiteral("INFO"), QStringLiteral("Yerel Ağ Duyurusu Başlatılamadı"), e.message());
        m_lan.reset();
    }
}

void SystemAgent::stop() noexcept
{
    if (m_stopped)
        return;
    m_stopped = true;
    try {
        if (m_host) {
            m_host->stop();
            // Afterwards no server thread may reach into the bridge any more.
            m_host->set_on_chat(nullptr);
            m_host->set_on_clipboard(nullptr);
        }
        if (m_lan)
            m_lan->stop();
    } catch (const std::exception &e) {
        qWarning("Stopping the agent's servers failed: %s", e.what());
    }
    delete m_bridge;
    m_bridge = nullptr;
    m_lock.reset();
}

QStringList SystemAgent::status_lines() const
{
    QStringList lines;
    if (!m_error.isEmpty())
        lines << QStringLiteral("HATA: ") + m_error;
    if (m_preset_refusal)
        lines << QStringLiteral("HATA: ") + *m_preset_refusal;
    if (!m_identity)
        return lines;
    lines << agent_summary::settings_lines(*m_identity,
        QStringLiteral("bu ajana bağlanılamaz; başlangıç parolası olan bir paketle yeniden "
                       "kurun."));
    if (m_bound_port > 0)
        lines << QStringLiteral("Dinleme portu: ") + QString::number(m_bound_port);
    lines << agent_summary::identity_lines(*m_identity);
    return lines;
}

void SystemAgent::_write_status() const
{
    // Whole or not at all: the installer may be reading while the agent writes.
    QSaveFile file(QDir(m_place.handover_dir).filePath(QLatin1String(AGENT_STATUS_FILE)));
    const QByteArray text = status_lines().join(QLatin1Char('\n')).toUtf8() + '\n';
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        qWarning("The agent's status could not be written to %s",
            qUtf8Printable(QDir::toNativeSeparators(file.fileName())));
}
