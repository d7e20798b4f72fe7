// SessionDrawer - the side drawer of one session panel: live chat with the peer, the peer's
// telemetry, a remote command with its output, and the request that names the peer and sets
// its unattended-access password. It is the card beside the remote screen, and it makes the
// toolbar switch that shows or hides it. GUI thread only.
#pragma once

#include <deque>

#include <QFrame>
#include <QJsonObject>
#include <QString>

#include "components/crypto_protocol.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QVBoxLayout;

/// The drawer's widgets, built once and kept for its life.
struct SessionDrawerUi
{
    /// The toolbar switch; the panel puts it into its toolbar.
    QPushButton *btn_toggle_drawer = nullptr;
    /// The drawer itself.
    QFrame *side_drawer = nullptr;
    QTabWidget *drawer_tabs = nullptr;
    QTextEdit *txt_chat_history = nullptr;
    QLineEdit *inp_chat_msg = nullptr;
    QPushButton *btn_chat_send = nullptr;
    QLabel *lbl_telemetry = nullptr;
    QLineEdit *inp_remote_cmd = nullptr;
    QPushButton *btn_remote_cmd_run = nullptr;
    QTextEdit *txt_cmd_output = nullptr;
    QLineEdit *inp_remote_set_name = nullptr;
    QLineEdit *inp_remote_set_pwd = nullptr;
    QPushButton *btn_remote_toggle_pwd = nullptr;
    QPushButton *btn_remote_generate_pwd = nullptr;
    QPushButton *btn_remote_save = nullptr;
};

class SessionDrawer : public QFrame
{
    Q_OBJECT
public:
    /// local_name signs this side's chat lines.
    SessionDrawer(
        crypto_protocol::ChannelPtr channel, const QString &local_name, QWidget *parent = nullptr);

    const SessionDrawerUi &ui() const { return m_ui; }

    /// Held hidden (in fullscreen), or shown as its switch says.
    void set_held_hidden(bool hidden);
    /// The peer's system facts, as plain text.
    void show_telemetry(const QJsonObject &info);

    // The peer's replies, queued from the session's receive thread.
    void _on_chat_received(const QString &sender, const QString &text, const QString &ts);
    void _on_cmd_resp_ready(const QJsonObject &resp);
    void _on_unattended_resp_ready(const QJsonObject &resp);

    // The drawer's actions.
    void _on_toggle_side_drawer(bool checked);
    void _send_chat_message();
    void _send_remote_command();
    void _toggle_remote_pwd_echo();
    void _generate_remote_unattended_pwd();
    void _send_set_unattended_request();

signals:
    /// The peer took a new name (and maybe a password) from this drawer's request.
    void peer_renamed_or_updated(const QString &peer_device_id, const QString &new_name);
    /// The drawer was shown or hidden: the splitter shares its space out again.
    void shown_changed();

private:
    /// What an unanswered name/password request carried, so that its answer reports that.
    struct PendingUnattendedRequest
    {
        QString name;
        bool password_sent = false;
    };

    void _build_toggle();
    QWidget *_build_chat_page();
    QWidget *_build_system_page();
    QWidget *_build_unattended_page();
    void _build_unattended_buttons(QVBoxLayout *layout);
    void _report_unattended_success(const QJsonObject &resp, const PendingUnattendedRequest &req);

    crypto_protocol::ChannelPtr m_channel;
    QString m_local_name;
    std::deque<PendingUnattendedRequest> m_pending_unattended;
    SessionDrawerUi m_ui;
};
