// RemoteSessionWidget - the workspace of one outgoing session: toolbar, remote screen, frames,
// screenshot and teardown. Its parts keep the rest: SessionDrawer (chat, telemetry, remote
// command, the unattended request), SessionPresentation (separate window and fullscreen) and
// ClipboardSync.
#pragma once

#include <functional>
#include <optional>

#include <QImage>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QRegion>
#include <QString>
#include <QWidget>

#include "components/crypto_protocol.h"

class DetachedSessionWindow;
class InteractiveRemoteCanvas;
class RemoteClientWorker;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SessionDrawer;
class SessionPresentation;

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

/// The panel's own widgets, built once and kept for the panel's life. The drawer and the
/// presentation keep theirs (SessionDrawerUi, SessionPresentationUi).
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
    QPushButton *btn_disconnect = nullptr;
    ui_components::ResponsiveSplitter *screen_splitter = nullptr;
    InteractiveRemoteCanvas *canvas = nullptr;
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
    const RemoteSessionUi &ui() const { return m_ui; }
    /// The side drawer: chat, telemetry, remote command, the unattended request.
    const SessionDrawer &drawer() const { return *m_drawer; }
    /// Docked, separate window or fullscreen.
    const SessionPresentation &presentation() const { return *m_presentation; }
    /// The separate window holding the panel, or null while it is docked.
    DetachedSessionWindow *detached_window() const;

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

private:
    // Layout
    void _build_ui(const QString &local_name);
    void _build_toolbar();
    void _build_toolbar_choices();
    void _build_toolbar_buttons();
    void _build_screen(const QString &local_name);
    void _connect_signals(const Options &options);

    // Sending
    std::optional<QString> _send(int type, const QJsonObject &record);

    // Video settings, telemetry, frames, screenshot
    void _on_video_config_changed();
    void _on_sys_info_ready(const QJsonObject &info);
    void _fill_monitors_once(const QJsonValue &monitors);
    void _on_frame_ready(
        const QImage &qimg, int orig_w, int orig_h, double fps, const QRegion &changed);
    void _save_remote_screenshot();

    // Input and special keys
    void _on_send_special_key(int idx);
    void _send_mouse_event(const QJsonObject &ev);
    void _send_key_event(const QJsonObject &ev);

    // Toolbar switches
    void _on_toggle_input(bool checked);
    void _on_files_btn_clicked();
    void _on_peer_renamed(const QString &peer_device_id, const QString &new_name);

    // Teardown
    void _release_worker();

    crypto_protocol::ChannelPtr m_channel;
    RemoteClientWorker *m_worker = nullptr;
    bool m_is_loopback = false;
    bool m_session_finished = false;
    bool m_monitors_populated = false;
    QString m_video_codec;
    QString m_video_encoder;
    QVBoxLayout *m_root_layout = nullptr;
    RemoteSessionUi m_ui;
    SessionDrawer *m_drawer = nullptr;
    SessionPresentation *m_presentation = nullptr;
};
