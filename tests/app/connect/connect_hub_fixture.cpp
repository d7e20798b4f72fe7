#include "tests/app/connect/connect_hub_fixture.h"

#include <stdexcept>

#include <QCoreApplication>
#include <QEvent>
#include <QStatusBar>

ConnectHubFixture::ConnectHubFixture()
    : m_identity(std::make_unique<crypto_protocol::DeviceIdentity>(home.path()))
    , m_audit(std::make_unique<network_engine::AuditLogger>(home.path()))
    , m_vault(std::make_unique<crypto_protocol::EncryptedContactVault>(*m_identity))
{
    host.password = QStringLiteral("gecici12");
    m_identity->set_device_name(QStringLiteral("Bu Makine"));
}

ConnectHubFixture::~ConnectHubFixture()
{
    // Sessions end before the services they were opened with.
    for (RemoteSessionWidget *panel : m_sessions)
        panel->close_session();
    settle();
}

RelayService &ConnectHubFixture::relay_server()
{
    throw std::logic_error("the connection centre does not use the relay");
}

void ConnectHubFixture::add_client_session(RemoteSessionWidget *panel)
{
    panels.append(panel);
    workers.append(panel->worker());
    m_sessions.append(panel);
    // As the sessions page does: a closed panel leaves the list.
    QObject::connect(
        panel, &RemoteSessionWidget::session_closed, &window, [this](RemoteSessionWidget *closed) {
            m_sessions.removeAll(closed);
        });
    if (fail_listing)
        throw crypto_protocol::SecurityError(QStringLiteral("Oturum listelenemedi."));
}

void ConnectHubFixture::show_page(int index)
{
    pages_shown.append(index);
    if (fail_show_page)
        throw crypto_protocol::SecurityError(QStringLiteral("Sayfa açılamadı."));
}

void ConnectHubFixture::show_status(const QString &text, int timeout_ms)
{
    window.statusBar()->showMessage(text, timeout_ms);
}

QStringList ConnectHubFixture::audit_lines() const
{
    QStringList out;
    for (const QJsonObject &r : m_audit->read_recent(100)) {
        out.prepend(r.value(QStringLiteral("kind")).toString() + QLatin1Char('|')
            + r.value(QStringLiteral("title")).toString() + QLatin1Char('|')
            + r.value(QStringLiteral("detail")).toString());
    }
    return out;
}

void ConnectHubFixture::settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
