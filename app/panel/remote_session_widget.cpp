#include "app/panel/remote_session_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>

#include "app/panel/clipboard_sync.h"
#include "app/panel/session_drawer.h"
#include "app/panel/session_presentation.h"
#include "app/panel/session_send.h"
#include "app/session/interactive_remote_canvas.h"
#include "app/session/remote_client_worker.h"
#include "app/session/session_messages.h"
#include "components/os_bridge.h"

RemoteSessionWidget::RemoteSessionWidget(crypto_protocol::ChannelPtr channel,
    RemoteClientWorker *worker, const QString &local_name, bool is_loopback, QWidget *parent)
    : RemoteSessionWidget(std::move(channel), worker, local_name, is_loopback, Options(), parent)
{
}

RemoteSessionWidget::RemoteSessionWidget(crypto_protocol::ChannelPtr channel,
    RemoteClientWorker *worker, const QString &local_name, bool is_loopback, Options options,
    QWidget *parent)
    : QWidget(parent)
    , m_channel(std::move(channel))
    , m_worker(worker)
    , m_is_loopback(is_loopback)
{
    _build_ui(local_name);
    _connect_signals(options);
}

RemoteSessionWidget::~RemoteSessionWidget()
{
    delete m_ui.lbl_peer_badge;
    _release_worker();
}

DetachedSessionWindow *RemoteSessionWidget::detached_window() const
{
    return m_presentation->detached_window();
}

void RemoteSessionWidget::_show_detached_window()
{
    m_presentation->_show_detached_window();
}

void RemoteSessionWidget::_reattach()
{
    m_presentation->_reattach();
}

void RemoteSessionWidget::_connect_signals(const Options &options)
{
    // The worker emits from its own thread; its records arrive queued on the GUI thread.
    const auto queued = Qt::QueuedConnection;
    connect(m_worker, &RemoteClientWorker::frame_ready, this, &RemoteSessionWidget::_on_frame_ready,
        queued);
    connect(m_worker, &RemoteClientWorker::sys_info_ready, this,
        &RemoteSessionWidget::_on_sys_info_ready, queued);
    connect(m_worker, &RemoteClientWorker::chat_received, m_drawer,
        &SessionDrawer::_on_chat_received, queued);
    connect(m_worker, &RemoteClientWorker::cmd_resp_ready, m_drawer,
        &SessionDrawer::_on_cmd_resp_ready, queued);
    connect(m_worker, &RemoteClientWorker::unattended_resp_ready, m_drawer,
        &SessionDrawer::_on_unattended_resp_ready, queued);
    connect(m_drawer, &SessionDrawer::peer_renamed_or_updated, this,
        &RemoteSessionWidget::_on_peer_renamed);

    auto *clipboard = new ClipboardSync(
        m_channel,
        [this] {
            return m_presentation->is_working_session();
        },
        this);
    connect(m_worker, &RemoteClientWorker::clipboard_received, clipboard,
        &ClipboardSync::_on_remote_clipboard, queued);

    connect(m_presentation, &SessionPresentation::presentation_changed, this, [this] {
        emit presentation_changed(this);
    });
    connect(m_presentation, &SessionPresentation::disconnect_requested, this,
        &RemoteSessionWidget::close_session);

    // Canvas and panel share the GUI thread, so each input event is on the wire before the
    // canvas's own handler returns.
    connect(m_ui.canvas, &InteractiveRemoteCanvas::mouse_action, this,
        &RemoteSessionWidget::_send_mouse_event);
    connect(m_ui.canvas, &InteractiveRemoteCanvas::key_action, this,
        &RemoteSessionWidget::_send_key_event);
    // The worker fits every picture to the canvas, so painting is a plain copy; the call only
    // stores the size for the worker's next frame.
    connect(m_ui.canvas, &InteractiveRemoteCanvas::display_size_changed, m_worker,
        &RemoteClientWorker::set_display_size);
    m_worker->set_display_size(m_ui.canvas->device_size());

    const bool h264 = options.h264_decoder_probe ? options.h264_decoder_probe()
                                                 : os_bridge::h264_decoder_available();
    m_video_codec = h264 ? QStringLiteral("h264") : QStringLiteral("jpeg");
    m_video_encoder.clear();
    if (m_video_codec == QLatin1String("h264")) {
        _send(crypto_protocol::MSG_VIDEO_CONFIG, session_messages::codec_offer());
    }
}

std::optional<QString> RemoteSessionWidget::_send(int type, const QJsonObject &record)
{
    // Every send site decides itself what a failure means; here it only becomes a value.
    return session_send::send_record(m_channel, type, record);
}

void RemoteSessionWidget::_on_peer_renamed(const QString &peer_device_id, const QString &new_name)
{
    m_ui.lbl_peer_badge->setText(QStringLiteral("◆ ") + new_name + QStringLiteral(" (")
        + crypto_protocol::format_device_id(peer_device_id) + QLatin1Char(')'));
    emit peer_renamed_or_updated(peer_device_id, new_name);
}
