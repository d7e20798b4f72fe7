#include "app/panel/remote_session_widget.h"

#include <exception>

#include <QApplication>
#include <QClipboard>
#include <QLabel>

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
    , m_local_name(local_name)
    , m_is_loopback(is_loopback)
{
    _build_ui();
    _connect_signals(options);
}

RemoteSessionWidget::~RemoteSessionWidget()
{
    delete m_ui.lbl_peer_badge;
    _release_worker();
}

void RemoteSessionWidget::_connect_signals(const Options &options)
{
    // The worker emits from its own thread; its records arrive queued on the GUI thread.
    const auto queued = Qt::QueuedConnection;
    connect(m_worker, &RemoteClientWorker::frame_ready, this, &RemoteSessionWidget::_on_frame_ready,
        queued);
    connect(m_worker, &RemoteClientWorker::sys_info_ready, this,
        &RemoteSessionWidget::_on_sys_info_ready, queued);
    connect(m_worker, &RemoteClientWorker::chat_received, this,
        &RemoteSessionWidget::_on_chat_received, queued);
    connect(m_worker, &RemoteClientWorker::cmd_resp_ready, this,
        &RemoteSessionWidget::_on_cmd_resp_ready, queued);
    connect(m_worker, &RemoteClientWorker::unattended_resp_ready, this,
        &RemoteSessionWidget::_on_unattended_resp_ready, queued);

    QClipboard *clipboard = QApplication::clipboard();
    m_clip_last = clipboard->text();
    connect(m_worker, &RemoteClientWorker::clipboard_received, this,
        &RemoteSessionWidget::_on_remote_clipboard, queued);
    connect(clipboard, &QClipboard::dataChanged, this,
        &RemoteSessionWidget::_on_local_clipboard_changed);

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
    try {
        m_channel->send_json(type, record);
        return std::nullopt;
    } catch (const crypto_protocol::SecurityError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

void RemoteSessionWidget::_show_plain_box(
    QMessageBox::Icon icon, const QString &title, const QString &text)
{
    // The text may carry the peer's words: never let the box read it as markup.
    QMessageBox box(icon, title, text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
