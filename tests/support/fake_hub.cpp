#include "tests/support/fake_hub.h"

#include <stdexcept>

#include <QCoreApplication>
#include <QEvent>
#include <QStatusBar>

#include "app/shell/shell_page.h"

void RecordingLauncher::start_remote_connection(
    const QString &target_input, const QString &password, const QString &requested_mode)
{
    connections << target_input + QLatin1Char('|') + password + QLatin1Char('|') + requested_mode;
}

std::optional<ConnectPromptAnswer> RecordingLauncher::ask_connect_password(
    const QString &machine_name, const QString &device_id, const QString &endpoint, const QString &)
{
    prompts_asked << machine_name + QLatin1Char('|') + device_id + QLatin1Char('|') + endpoint;
    return prompt_answer;
}

FakeHub::FakeHub()
    : m_identity(std::make_unique<crypto_protocol::DeviceIdentity>(home.path()))
    , m_audit(std::make_unique<network_engine::AuditLogger>(home.path()))
    , m_vault(std::make_unique<crypto_protocol::EncryptedContactVault>(*m_identity))
{
    host.password = QStringLiteral("gecici12");
    m_identity->set_device_name(QStringLiteral("Bu Makine"));
}

FakeHub::~FakeHub()
{
    // A copy: every close takes its panel out of the list.
    const QList<RemoteSessionWidget *> open = m_sessions;
    for (RemoteSessionWidget *panel : open)
        panel->close_session();
    settle();
}

RelayService &FakeHub::relay_server()
{
    throw std::logic_error("the page tests have no relay");
}

WebGatewayService &FakeHub::create_web_gateway(int, const QString &)
{
    throw crypto_protocol::SecurityError(QStringLiteral("Web konsolu yok."));
}

void FakeHub::add_client_session(RemoteSessionWidget *panel)
{
    panels.append(panel);
    workers.append(panel->worker());
    QObject::connect(
        panel, &RemoteSessionWidget::session_closed, &window, [this](RemoteSessionWidget *closed) {
            _on_closed(closed);
        });
    for (ShellPage *page : qAsConst(m_pages))
        page->on_session_added(panel);
    m_sessions.append(panel);
    for (ShellPage *page : qAsConst(m_pages))
        page->on_sessions_changed();
    if (fail_listing)
        throw crypto_protocol::SecurityError(QStringLiteral("Oturum listelenemedi."));
}

void FakeHub::_on_closed(RemoteSessionWidget *panel)
{
    if (!m_sessions.contains(panel))
        return;
    for (ShellPage *page : qAsConst(m_pages))
        page->before_session_removed(panel);
    m_sessions.removeAll(panel);
    for (ShellPage *page : qAsConst(m_pages))
        page->on_sessions_changed();
}

void FakeHub::refresh_sessions()
{
    ++session_refreshes;
    for (ShellPage *page : qAsConst(m_pages))
        page->on_sessions_changed();
}

void FakeHub::show_page(int index)
{
    pages_shown.append(index);
    if (fail_show_page)
        throw crypto_protocol::SecurityError(QStringLiteral("Sayfa açılamadı."));
}

void FakeHub::show_status(const QString &text, int timeout_ms)
{
    window.statusBar()->showMessage(text, timeout_ms);
}

void FakeHub::host_page(ShellPage *page)
{
    m_pages.append(page);
}

void FakeHub::open(RemoteSessionWidget *panel)
{
    add_client_session(panel);
    panel->worker()->start();
}

QStringList FakeHub::audit_lines() const
{
    QStringList out;
    for (const QJsonObject &r : m_audit->read_recent(100)) {
        out.prepend(r.value(QStringLiteral("kind")).toString() + QLatin1Char('|')
            + r.value(QStringLiteral("title")).toString() + QLatin1Char('|')
            + r.value(QStringLiteral("detail")).toString());
    }
    return out;
}

void FakeHub::settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCoreApplication::processEvents();
}
