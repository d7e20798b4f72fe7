// RemoteSessionWidget - the workspace of one outgoing session: toolbar, remote screen, side
// drawer with chat, telemetry and remote command, the separate window and the teardown.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QWidget>

#include "components/crypto_protocol.h"

class DetachedSessionWindow;
class RemoteClientWorker;

class RemoteSessionWidget : public QWidget
{
    Q_OBJECT
public:
    RemoteSessionWidget(crypto_protocol::ChannelPtr channel, RemoteClientWorker *worker,
        const QString &local_name, bool is_loopback = false, QWidget *parent = nullptr);

    void close_session();

    crypto_protocol::ChannelPtr channel;
    RemoteClientWorker *worker = nullptr;
    QString local_name;
    bool is_loopback = false;
    DetachedSessionWindow *detached_window = nullptr;

signals:
    void session_closed(RemoteSessionWidget *panel);
    void presentation_changed(RemoteSessionWidget *panel);
    void open_file_transfer_requested(RemoteSessionWidget *panel);
    void peer_renamed_or_updated(const QString &peer_device_id, const QString &new_name);

private:
    void _build_ui();
    void _on_toggle_side_drawer(bool checked);
    void _connect_signals();
    void _on_files_btn_clicked();
    void _toggle_remote_pwd_echo();
    void _generate_remote_unattended_pwd();
    void _send_set_unattended_request();
    void _on_unattended_resp_ready(const QJsonObject &resp);
    void _on_frame_ready(const QImage &qimg, int orig_w, int orig_h, double fps);
    void _on_sys_info_ready(const QJsonObject &info);
    void _on_toggle_input(bool checked);
    void _on_video_config_changed();
    void _on_send_special_key(int idx);
    void _send_mouse_event(const QJsonObject &ev);
    void _send_key_event(const QJsonObject &ev);
    void _send_chat_message();
    void _on_remote_clipboard(const QString &text);
    void _on_local_clipboard_changed();
    void _on_chat_received(const QString &sender, const QString &text, const QString &ts);
    void _send_remote_command();
    void _on_cmd_resp_ready(const QJsonObject &resp);
    void _save_remote_screenshot();
    void _toggle_detach_window();
    DetachedSessionWindow *_detach();
    void _reattach();
    void _show_detached_window();
    void _focus_canvas();
    void _enter_fullscreen();
    void _exit_fullscreen();
    void _restore_session_controls();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void _finish_session();

    bool _session_finished = false;
    QByteArray _fullscreen_previous_state;
    bool _fullscreen_from_tab = false;
    bool _monitors_populated = false;
};
