// ConnectionCenterPage - page 0: how this machine is reached (ID, fingerprint, passwords,
// name), the form that connects to another machine, quick access and who is connected here.
// It is also the road of every outgoing session and the answer to incoming approval
// questions. GUI thread only.
#pragma once

#include <chrono>
#include <memory>

#include <QWidget>

#include "app/connect/connect_flow.h"
#include "app/connect/connection_center_ui.h"
#include "app/connect/host_access_policy.h"
#include "app/shell/local_access_ui.h"
#include "app/shell/shell_page.h"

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
        Connector connector;
        std::chrono::milliseconds approval_timeout{
            std::chrono::seconds(crypto_protocol::APPROVAL_TIMEOUT_SECS)};
    };

    ConnectionCenterPage(AppHub &hub, QWidget *parent = nullptr);
    ConnectionCenterPage(AppHub &hub, Options options, QWidget *parent = nullptr);
    ~ConnectionCenterPage() override;

    const ConnectionCenterUi &ui() const { return m_ui; }
    ConnectFlow &flow() { return *m_flow; }
    IncomingApproval &approval() { return *m_approval; }
    LocalMachineSettings &machine_settings() { return *m_settings; }

    /// The entry of every outgoing session (the directory connects through it too).
    void start_remote_connection(const QString &target_input, const QString &password,
        const QString &requested_mode = QStringLiteral("full")) override;
    /// Connects with the form's target, password and mode; asks for a missing password.
    void _on_connect_clicked();
    /// Connects this machine to its own host server with the temporary password.
    void _connect_local_loopback_test();
    void _copy_to_clipboard(const QString &text, const QString &label);
    void _regenerate_session_password();
    /// The security page's incoming-access choices, applied to the host server.
    void _on_host_security_policy_changed(const HostAccessChoice &choice);

    // ShellPage
    QWidget *page_widget() override { return this; }
    QVector<QBoxLayout *> responsive_rows() const override;
    const LocalAccessUi *local_access() const override { return &m_access; }
    void start_loopback_test() override;
    void apply_host_security_policy(const HostAccessChoice &choice) override;
    void ask_incoming_approval(const QString &client_id, const QString &client_text,
        const QString &mode, const ApprovalHolderPtr &holder) override;
    void on_sessions_changed() override;
    void connect_form_target(const QString &target) override;
    std::optional<ConnectPromptAnswer> ask_connect_password(
        const QString &machine_name, const QString &device_id, const QString &endpoint) override;
    QBoxLayout *quick_access_row() const override;

signals:
    /// The vault's directory entries changed (a name, a pin): the directory redraws, through
    /// the hub.
    void contacts_changed();
    /// "Cihaz Listeme Kaydet": the directory saves the target typed in the connect form,
    /// handed over through the hub.
    void save_target_requested();

private:
    void _build_tab_connect_home();
    void _wire_identity_card();
    void _wire_boxes();
    void _wire_connect_card();

    AppHub &m_hub;
    ConnectionCenterUi m_ui;
    LocalAccessUi m_access;
    QString m_shown_device_name;
    ConnectFlow *m_flow = nullptr;
    IncomingApproval *m_approval = nullptr;
    std::unique_ptr<HostAccessPolicy> m_policy;
    std::unique_ptr<LocalMachineSettings> m_settings;
};
