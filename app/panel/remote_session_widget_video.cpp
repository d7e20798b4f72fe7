// Video settings, the peer's system facts, the frame badge and the screenshot.
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QLabel>

#include "app/panel/panel_text.h"
#include "app/panel/remote_session_widget.h"
#include "app/panel/session_drawer.h"
#include "app/session/interactive_remote_canvas.h"
#include "app/session/remote_client_worker.h"
#include "app/session/session_messages.h"
#include "components/os_bridge.h"
#include "components/ui_components.h"

using panel_text::display_text;

void RemoteSessionWidget::_on_video_config_changed()
{
    const QVariant preset_data = m_ui.cmb_quality->currentData();
    const VideoPreset preset =
        preset_data.canConvert<VideoPreset>() ? preset_data.value<VideoPreset>() : VideoPreset{};
    const int monitor = m_ui.cmb_monitor->currentData().toInt();
    const QString codec = m_video_codec.isEmpty() ? QStringLiteral("jpeg") : m_video_codec;
    // A failed send changes nothing: the peer keeps its settings, the toolbar shows the choice.
    _send(crypto_protocol::MSG_VIDEO_CONFIG,
        session_messages::video_settings(
            preset.quality, preset.scale_factor, preset.fps, monitor, codec));
}

namespace {

QString encoder_display_name(const QString &id)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("h264_nvenc"), QStringLiteral("H.264 NVIDIA")},
        {QStringLiteral("h264_qsv"), QStringLiteral("H.264 Intel")},
        {QStringLiteral("h264_amf"), QStringLiteral("H.264 AMD")},
        {QStringLiteral("libx264"), QStringLiteral("H.264 yazılım")},
        {QStringLiteral("jpeg"), QStringLiteral("JPEG")},
    };
    return names.value(id);
}

} // namespace

void RemoteSessionWidget::_on_sys_info_ready(const QJsonObject &info)
{
    m_video_encoder =
        encoder_display_name(display_text(info.value(QLatin1String("video_encoder"))));
    m_drawer->show_telemetry(info);
    _fill_monitors_once(info.value(QLatin1String("monitors")));
}

void RemoteSessionWidget::_fill_monitors_once(const QJsonValue &monitors)
{
    const QJsonArray list = monitors.toArray();
    if (m_monitors_populated || list.isEmpty())
        return;
    m_monitors_populated = true;
    const int requested = m_ui.cmb_monitor->currentData().toInt();
    // Refilling must not send a video configuration; the next change by the operator does.
    const QSignalBlocker blocker(m_ui.cmb_monitor);
    m_ui.cmb_monitor->clear();
    QVector<os_bridge::MonitorInfo> listed;
    for (const QJsonValue &entry : list) {
        os_bridge::MonitorInfo monitor;
        monitor.index = session_messages::read_monitor_index(entry);
        listed.append(monitor);
        m_ui.cmb_monitor->addItem(
            QStringLiteral("Ekran ") + QString::number(monitor.index + 1), monitor.index);
    }
    // The host streams the monitor asked for when it has it, else its first one; the same
    // choice here makes the combo name the monitor on screen, and keeps the next
    // configuration from switching to another one unasked.
    if (const std::optional<os_bridge::MonitorInfo> streamed =
            os_bridge::choose_monitor(listed, requested))
        m_ui.cmb_monitor->setCurrentIndex(m_ui.cmb_monitor->findData(streamed->index));
}

void RemoteSessionWidget::_on_frame_ready(
    const QImage &qimg, int orig_w, int orig_h, double fps, const QRegion &changed)
{
    m_ui.canvas->update_frame(qimg, orig_w, orig_h, changed);
    const QString suffix =
        m_video_encoder.isEmpty() ? QString() : QStringLiteral(" | ") + m_video_encoder;
    // QString::number ignores the locale, so the frame rate always has a full stop.
    m_ui.lbl_stats->setText(QStringLiteral("● ") + QString::number(orig_w) + QLatin1Char('x')
        + QString::number(orig_h) + QStringLiteral(" | ") + QString::number(fps, 'f', 1)
        + QStringLiteral(" FPS") + suffix);
}

void RemoteSessionWidget::_save_remote_screenshot()
{
    // The picture as the host sent it, not the canvas's copy fitted to the window. Taken
    // once, before the dialog, so frames that arrive meanwhile change nothing.
    const std::optional<QImage> image = m_worker ? m_worker->sent_picture() : std::nullopt;
    if (!image) {
        ui_components::PlainTextBox::show(this, QMessageBox::Information,
            QStringLiteral("Ekran Görüntüsü"),
            QStringLiteral("Henüz kaydedilecek uzak ekran karesi alınmadı."));
        return;
    }
    // The device ID comes from the peer: it must not be able to point the proposed path
    // into another folder.
    const QString name = QStringLiteral("R17_Uzak_Ekran_")
        + panel_text::file_name_safe(m_channel->peer_device_id()) + QLatin1Char('_')
        + QString::number(QDateTime::currentSecsSinceEpoch()) + QStringLiteral(".png");
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Uzak Ekran Görüntüsünü Kaydet"),
            QDir::home().filePath(name), QStringLiteral("PNG Görsel (*.png)"));
    if (path.isEmpty())
        return;
    if (!image->save(path, "PNG")) {
        ui_components::PlainTextBox::show(this, QMessageBox::Warning,
            QStringLiteral("Kaydedilemedi"),
            QStringLiteral("Uzak ekran görüntüsü kaydedilemedi:\n") + path
                + QStringLiteral("\nKlasöre yazma izniniz olduğundan emin olun ya da başka bir "
                                 "konum seçin."));
        return;
    }
    ui_components::PlainTextBox::show(this, QMessageBox::Information, QStringLiteral("Kaydedildi"),
        QStringLiteral("Uzak ekran görüntüsü kaydedildi:\n") + path);
}
