// ConnectionCenterPage - page 0: how this machine is reached (ID, fingerprint, passwords,
// name), the form that connects to another machine through the hub's launcher, quick access
// and who is connected here. It is also the answer to incoming approval questions and keeps
// the host server to the security page's choices. GUI thread only.
#pragma once

#include <chrono>
#include <memory>

#include <QWidget>

#include "app/connect/connection_center_ui.h"
#include "app/connect/host_access_policy.h"
#include "app/shell/local_access_ui.h"
#include "app/shell/shell_page.h"
#include "components/crypto_protocol.h"

class AppHub;
class IncomingApproval;
class LocalMachineSettings;

class ConnectionCenterPage : public QWidget, public ShellPage
{
    Q_OBJECT
public:
    /// What tests replace; the application takes the defaults.
    struct Options
    {
        std::chrono::milliseconds approval_timeout{
            std::chrono::seconds(crypto_protocol::APPROVAL_TIMEOUT_SECS)};
    };

    ConnectionCenterPage(AppHub &hub, QWidget *parent = nullptr);
    ConnectionCenterPage(AppHub &hub, Options options, QWidget *parent = nullptr);
    ~ConnectionCenterPage() override;

    const ConnectionCenterUi &ui() const { return m_ui; }
    IncomingApproval &approval() { return *m_approval; }
    LocalMachineSettings &machine_settings() { return *m_settings; }
    /// The widgets the status tick writes.
    const LocalAccessUi *local_access() const { return &m_access; }
    /// The row of quick-access cards, which the directory fills.
    QBoxLayout *quick_access_row() const;

    /// Connects with the form's target, password and mode; asks for a missing password.
    void _on_connect_clicked();
    /// Puts the target into the form, then connects as the form's button does.
    void connect_form_target(const QString &target);
    /// Connects this machine to its own host server with the temporary password.
    void _connect_local_loopback_test();
    void _copy_to_clipboard(const QString &text, const QString &label);
    void _regenerate_session_password();
    /// The security page's incoming-access choices, applied to the host server.
    void _on_host_security_policy_changed(const HostAccessChoice &choice);

    // ShellPage
    QWidget *page_widget() override { return this; }
    QVector<QBoxLayout *> responsive_rows() const override;
    void on_sessions_changed() override;

signals:
    /// This machine's own directory entry or a saved machine's name changed: the directory
    /// redraws.
    void contacts_changed();
    /// "Cihaz Listeme Kaydet": the directory saves the target typed in the connect form.
    void save_target_requested(const QString &typed_target);

private:
    void _build_tab_connect_home();
    void _wire_identity_card();
    void _wire_boxes();
    void _wire_connect_card();
    void _lock_form(bool locked);

    AppHub &m_hub;
    ConnectionCenterUi m_ui;
    LocalAccessUi m_access;
    QString m_shown_device_name;
    IncomingApproval *m_approval = nullptr;
    std::unique_ptr<HostAccessPolicy> m_policy;
    std::unique_ptr<LocalMachineSettings> m_settings;
};
