#include "tests/app/transfer/transfer_hub_fixture.h"

#include <stdexcept>

#include <QCoreApplication>
#include <QEvent>

#include "app/panel/remote_session_widget.h"
#include "app/session/remote_client_worker.h"
#include "app/transfer/file_transfer_page.h"

namespace {

[[noreturn]] void not_used(const char *what)
{
    throw std::logic_error(std::string("the file page does not use ") + what);
}

} // namespace

TransferHubFixture::TransferHubFixture()
    : m_page(new FileTransferPage(*this, &window))
{
    window.setCentralWidget(m_page);
    m_page->first_fill();
    m_page->on_sessions_changed();
}

TransferHubFixture::~TransferHubFixture()
{
    // Sessions end before the page, as in the real close.
    const QList<RemoteSessionWidget *> open = m_sessions;
    for (RemoteSessionWidget *panel : open)
        panel->close_session();
    settle();
}

void TransferHubFixture::settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void TransferHubFixture::open(RemoteSessionWidget *panel)
{
    add_client_session(panel);
    panel->worker()->start();
}

void TransferHubFixture::add_client_session(RemoteSessionWidget *panel)
{
    QObject::connect(
        panel, &RemoteSessionWidget::session_closed, &window, [this](RemoteSessionWidget *closed) {
            _on_closed(closed);
        });
    m_page->on_session_added(panel);
    m_sessions.append(panel);
    m_page->on_sessions_changed();
}

void TransferHubFixture::_on_closed(RemoteSessionWidget *panel)
{
    if (!m_sessions.contains(panel))
        return;
    m_page->before_session_removed(panel);
    m_sessions.removeAll(panel);
    m_page->on_sessions_changed();
}

void TransferHubFixture::refresh_sessions()
{
    m_page->on_sessions_changed();
}

crypto_protocol::DeviceIdentity &TransferHubFixture::identity()
{
    not_used("the identity");
}

network_engine::AuditLogger &TransferHubFixture::audit()
{
    not_used("the audit log");
}

crypto_protocol::EncryptedContactVault &TransferHubFixture::vault()
{
    not_used("the vault");
}

RelayService &TransferHubFixture::relay_server()
{
    not_used("the relay");
}

HostService &TransferHubFixture::host_server()
{
    not_used("the host server");
}

LanService &TransferHubFixture::lan_discovery()
{
    not_used("the LAN discovery");
}

WebGatewayService &TransferHubFixture::create_web_gateway(int, const QString &)
{
    throw crypto_protocol::SecurityError(QStringLiteral("Web konsolu yok."));
}
