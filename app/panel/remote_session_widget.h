// RemoteSessionWidget - the workspace of one outgoing session: toolbar, remote screen, side
// drawer with chat, telemetry and remote command, the separate window and the teardown.
#pragma once

#include <deque>
#include <functional>
#include <optional>

#include <QImage>
#include <QJsonObject>
#include <QJsonValue>
#include <QMessageBox>
#include <QMetaType>
#include <QString>
#include <QWidget>

#include "components/crypto_protocol.h"

class DetachedSessionWindow;
class InteractiveRemoteCanvas;
class RemoteClientWorker;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QVBoxLayout;

namespace ui_components {
class ContentComboBox;
class ResponsiveSplitter;
} // namespace ui_components

/// Item data of the quality choice: what the remote encoder is asked for.
struct VideoPreset
{
    int quality = 68;
    double scale_factor = 0.85;
    int fps = 18;
};
Q_DECLARE_METATYPE(VideoPreset)

/// The widgets of one session panel, built once and kept for the panel's life.
struct RemoteSessionUi
{
    QFrame *toolbar = nullptr;
    QLabel *lbl_peer_badge = nullptr; ///< owned by the panel, in no layout, never shown
    QLabel *lbl_stats = nullptr;
    ui_components::ContentComboBox *cmb_monitor = nullptr;
    ui_components::ContentComboBox *cmb_quality = nullptr;
    QCheckBox *chk_input = nullptr;
    ui_components::ContentComboBox *cmb_special_key = nullptr;
    QPushButton *btn_files = nullptr;
    QPushButton *btn_screenshot = nullptr;
    QPushButton *btn_toggle_drawer = nullptr;
    QPushButton *btn_detach = nullptr;
    QPushButton *btn_fullscreen = nullptr;
    QPushButton *btn_disconnect = nullptr;
    ui_components::ResponsiveSplitter *screen_splitter = nullptr;
    InteractiveRemoteCanvas *canvas = nullptr;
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
    QFrame *fullscreen_bar = nullptr;
    QPushButton *btn_fullscreen_exit = nullptr;
    QPushButton *btn_fullscreen_disconnect = nullptr;
};

class RemoteSessionWidget : public QWidget
{
    Q_OBJECT
public:
    /// What tests replace; the application takes the defaults.
    struct Options
    {
        /// Decides once per panel whether frames may be requested as H.264;
        /// os_bridge::h264_decoder_available when empty.
        std::function<bool()> h264_decoder_probe;
    };

    /// The panel takes ownership of `worker`, which the caller starts once the panel is wired,
    /// and deletes it only after its thread has finished.
    RemoteSessionWidget(crypto_protocol::ChannelPtr channel, RemoteClientWorker *worker,
        const QString &local_name, bool is_loopback = false, QWidget *parent = nullptr);
    RemoteSessionWidget(crypto_protocol::ChannelPtr channel, RemoteClientWorker *worker,
        const QString &local_name, bool is_loopback, Options options, QWidget *parent = nullptr);
    ~RemoteSessionWidget() override;

    const crypto_protocol::ChannelPtr &channel() const { return m_channel; }
    RemoteClientWorker *worker() const { return m_worker; }
    /// The separate window holding the panel, or null while it is docked.
    DetachedSessionWindow *detached_window() const { return m_detached_window; }
    const RemoteSessionUi &ui() const { return m_ui; }

    /// Ends the session from this side: closing notice to the peer, then the teardown.
    void close_session();
    /// The one-shot teardown; the main window calls it when the worker reports the end.
    void _finish_session();
    /// Brings the separate window to the front (button of the active-sessions page).
    void _show_detached_window();
    /// Called by the separate window once it has handed the panel back.
    void _reattach();

signals:
    void session_closed(RemoteSessionWidget *panel);
    void presentation_changed(RemoteSessionWidget *panel);
    void open_file_transfer_requested(RemoteSessionWidget *panel);
    void peer_renamed_or_updated(const QString &peer_device_id, const QString &new_name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// What an unanswered name/password request carried, so that its answer reports that.
    struct PendingUnattendedRequest
    {
        QString name;
        bool password_sent = false;
    };

    // Layout
    void _build_ui();
    void _build_toolbar();
    void _build_toolbar_choices();
    void _build_toolbar_buttons();
    void _build_side_drawer();
    QWidget *_build_chat_page();
    QWidget *_build_system_page();
    QWidget *_build_unattended_page();
    void _build_fullscreen_bar();
    void _connect_signals(const Options &options);

    // Sending
    std::optional<QString> _send(int type, const QJsonObject &record);
    void _show_plain_box(QMessageBox::Icon icon, const QString &title, const QString &text);

    // Video settings, telemetry, frames, screenshot
    void _on_video_config_changed();
    void _on_sys_info_ready(const QJsonObject &info);
    void _fill_monitors_once(const QJsonValue &monitors);
    void _on_frame_ready(const QImage &qimg, int orig_w, int orig_h, double fps);
    void _save_remote_screenshot();

    // Input and special keys
    void _on_send_special_key(int idx);
    void _send_mouse_event(const QJsonObject &ev);
    void _send_key_event(const QJsonObject &ev);

    // Toolbar switches
    void _on_toggle_side_drawer(bool checked);
    void _on_toggle_input(bool checked);
    void _on_files_btn_clicked();

    // Drawer services
    void _send_chat_message();
    void _on_chat_received(const QString &sender, const QString &text, const QString &ts);
    void _send_remote_command();
    void _on_cmd_resp_ready(const QJsonObject &resp);
    void _toggle_remote_pwd_echo();
    void _generate_remote_unattended_pwd();
    void _send_set_unattended_request();
    void _on_unattended_resp_ready(const QJsonObject &resp);
    void _report_unattended_success(const QJsonObject &resp, const PendingUnattendedRequest &req);

    // Clipboard
    void _on_remote_clipboard(const QString &text);
    void _on_local_clipboard_changed();
    bool _exchanges_clipboard() const;
    bool _is_working_session() const;

    // Separate window and fullscreen
    void _toggle_detach_window();
    DetachedSessionWindow *_detach();
    void _enter_fullscreen();
    void _exit_fullscreen();
    void _restore_session_controls();
    void _set_window_shortcuts_enabled(bool enabled);
    void _focus_canvas();

    // Teardown
    void _release_worker();

    crypto_protocol::ChannelPtr m_channel;
    RemoteClientWorker *m_worker = nullptr;
    QString m_local_name;
    bool m_is_loopback = false;
    DetachedSessionWindow *m_detached_window = nullptr;
    bool m_session_finished = false;
    std::optional<Qt::WindowStates> m_fullscreen_previous_state;
    bool m_fullscreen_from_tab = false;
    bool m_monitors_populated = false;
    QString m_clip_last;
    QString m_video_codec;
    QString m_video_encoder;
    std::deque<PendingUnattendedRequest> m_pending_unattended;
    QVBoxLayout *m_root_layout = nullptr;
    RemoteSessionUi m_ui;
};
