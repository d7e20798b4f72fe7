// ConnectFlow - the one road of every outgoing session: opens the encrypted channel on the GUI
// thread with progress in the status bar, checks the peer's fingerprint against the pins,
// and hands the channel to a new worker and panel. A failure at any step shows one box and
// leaves no channel, worker or panel behind.
#pragma once

#include <exception>
#include <functional>
#include <optional>

#include <QObject>
#include <QString>

#include "components/crypto_protocol.h"
#include "components/network_engine.h"

class AppHub;
class QWidget;

/// Opens the channel; network_engine::connect_to_remote_device unless a test gives another.
using Connector =
    std::function<crypto_protocol::ChannelPtr(const network_engine::ConnectRequest &request)>;

class ConnectFlow : public QObject
{
    Q_OBJECT
public:
    ConnectFlow(AppHub &hub, Connector connector = {}, QObject *parent = nullptr);

    /// The form controls locked while an attempt runs.
    void set_form(QWidget *btn_connect, QWidget *inp_target_id, QWidget *inp_target_pwd);
    /// Runs after a fingerprint was pinned (the directory shows pins).
    void set_contacts_changed(std::function<void()> hook) { m_contacts_changed = std::move(hook); }

    /// Starts a session; a call while one attempt runs is dropped. Reports every failure itself.
    void start_remote_connection(const QString &target_input, const QString &password,
        const QString &requested_mode = QStringLiteral("full"));
    bool connecting() const { return m_connecting; }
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
    void _set_form_enabled(bool enabled);
    void _show_failure(const QString &text);
    QString _failure_text(const std::exception &e, const QString &target_input) const;

    AppHub &m_hub;
    Connector m_connector;
    std::function<void()> m_contacts_changed;
    QWidget *m_btn_connect = nullptr;
    QWidget *m_inp_target_id = nullptr;
    QWidget *m_inp_target_pwd = nullptr;
    bool m_connecting = false;
    /// The device whose answer did not match its pinned key in this attempt; empty when none.
    QString m_mismatched_id;
    std::optional<QString> m_connect_msg;
};
