// ConnectFlow - the application's SessionLauncher: opens the encrypted channel on the GUI
// thread with progress in the status bar, checks the peer's fingerprint against the pins,
// and hands the channel to a new worker and panel. A failure at any step shows one box and
// leaves no channel, worker or panel behind.
#pragma once

#include <exception>
#include <functional>
#include <optional>

#include <QString>

#include "app/launch/session_launcher.h"
#include "app/panel/remote_session_widget.h"
#include "components/crypto_protocol.h"
#include "components/network_engine.h"

class AppHub;

/// Opens the channel; network_engine::connect_to_remote_device unless a test gives another.
using Connector =
    std::function<crypto_protocol::ChannelPtr(const network_engine::ConnectRequest &request)>;

class ConnectFlow : public SessionLauncher
{
    Q_OBJECT
public:
    /// What tests replace; the application takes the defaults.
    struct Options
    {
        Connector connector;
        /// What every session panel of this road is made with.
        RemoteSessionWidget::Options panel;
    };

    explicit ConnectFlow(AppHub &hub, QObject *parent = nullptr);
    ConnectFlow(AppHub &hub, Options options, QObject *parent = nullptr);

    // SessionLauncher
    void start_remote_connection(const QString &target_input, const QString &password,
        const QString &requested_mode = QStringLiteral("full")) override;
    std::optional<ConnectPromptAnswer> ask_connect_password(const QString &machine_name,
        const QString &device_id, const QString &endpoint,
        const QString &preset_mode = QString()) override;
    bool connecting() const override { return m_connecting; }
    /// The last progress line shown, prefix included; no value before the first one.
    const std::optional<QString> &connect_msg() const { return m_connect_msg; }

    /// The connector's progress report: one status line, then painting without user input.
    void _show_connect_status(const QString &text);
    /// Asks the operator about a first-contact fingerprint; true only for Yes.
    bool _confirm_device_fingerprint(const QString &device_id, const QString &fingerprint);

private:
    void _start_remote_connection_impl(
        const QString &target_input, const QString &password, const QString &requested_mode);
    crypto_protocol::ChannelPtr _open_channel(
        const QString &target_input, const QString &password, const QString &requested_mode);
    network_engine::ConnectRequest _request(
        const QString &target_input, const QString &password, const QString &requested_mode);
    bool _trust(const QString &device_id, const QString &fingerprint);
    void _open_session(const crypto_protocol::ChannelPtr &channel);
    void _pin(const crypto_protocol::ChannelPtr &channel);
    void _clear_progress_line();
    void _show_failure(const QString &text);
    QString _failure_text(const std::exception &e, const QString &target_input) const;

    AppHub &m_hub;
    Connector m_connector;
    RemoteSessionWidget::Options m_panel_options;
    bool m_connecting = false;
    /// The device whose answer did not match its pinned key in this attempt; empty when none.
    QString m_mismatched_id;
    std::optional<QString> m_connect_msg;
};
