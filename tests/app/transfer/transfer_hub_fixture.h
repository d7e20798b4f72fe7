// TransferHubFixture - page 3 on a hub that lists sessions as the main window does: a new panel
// is wired to the page and listed; a closing panel is shown to the page, then leaves the list.
// Services the page does not use are not offered.
#pragma once

#include <memory>

#include <QList>
#include <QMainWindow>

#include "app/shell/app_hub.h"

class FileTransferPage;

class TransferHubFixture : public AppHub
{
public:
    TransferHubFixture();
    ~TransferHubFixture() override;

    FileTransferPage &page() { return *m_page; }
    /// Wires, lists and starts the session's worker, as the connect flow does.
    void open(RemoteSessionWidget *panel);
    /// Lets queued signals and deferred deletions run.
    static void settle();

    crypto_protocol::DeviceIdentity &identity() override;
    network_engine::AuditLogger &audit() override;
    crypto_protocol::EncryptedContactVault &vault() override;
    RelayService &relay_server() override;
    HostService &host_server() override;
    LanService &lan_discovery() override;
    QString session_password() const override { return {}; }
    void set_session_password(const QString &) override { }
    int bound_port() const override { return 0; }
    int web_port() const override { return 0; }
    void set_web_port(int) override { }
    WebGatewayService *web_gateway() override { return nullptr; }
    WebGatewayService &create_web_gateway(int, const QString &) override;
    void clear_web_gateway() override { }
    const QList<RemoteSessionWidget *> &client_sessions() const override { return m_sessions; }
    void add_client_session(RemoteSessionWidget *panel) override;
    void refresh_sessions() override;
    void show_page(int index) override { pages_shown.append(index); }
    void show_status(const QString &, int) override { }
    void apply_responsive_layout() override { }
    void set_header_id_text(const QString &) override { }
    QWidget *dialog_parent() override { return &window; }
    void apply_host_security_policy(const HostAccessChoice &) override { }
    std::pair<bool, QString> request_incoming_session_approval(
        const QString &, const QString &, const QString &, const QString &mode) override
    {
        return {false, mode};
    }

    QMainWindow window;
    QList<int> pages_shown;

private:
    void _on_closed(RemoteSessionWidget *panel);

    QList<RemoteSessionWidget *> m_sessions;
    FileTransferPage *m_page = nullptr;
};
