// The drawer's services: chat, telemetry, remote command, and the remote machine's name and
// unattended password.
#include "app/panel/session_drawer.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTime>

#include "app/foundation/palette.h"
#include "app/panel/panel_text.h"
#include "app/panel/session_send.h"
#include "app/session/session_messages.h"
#include "components/ui_components.h"

namespace msg = session_messages;

using panel_text::append_plain_paragraph;
using panel_text::append_rich_paragraph;
using panel_text::display_text;
using session_send::send_record;
using ui_components::PlainTextBox;

namespace {

QString telemetry_text(const QJsonObject &info)
{
    const auto text = [&info](const char *key) {
        return display_text(info.value(QLatin1String(key)), QStringLiteral("-"));
    };
    const auto number = [&info](const char *key) {
        return display_text(info.value(QLatin1String(key)), QStringLiteral("0"));
    };
    const QJsonArray ips = info.value(QLatin1String("local_ips")).toArray();
    const QString ip =
        ips.isEmpty() ? QStringLiteral("-") : display_text(ips.first(), QStringLiteral("-"));
    return QStringLiteral("• Bilgisayar: ") + text("hostname") + QStringLiteral(" (")
        + text("username") + QStringLiteral(")\n• İşletim Sistemi: ") + text("os_name")
        + QStringLiteral(" (") + text("arch") + QStringLiteral(")\n• CPU Kullanımı: %")
        + number("cpu_percent") + QStringLiteral(" | RAM: %") + number("ram_percent")
        + QStringLiteral(" (") + number("ram_total_gb") + QStringLiteral(" GB)\n• Disk Doluluk: %")
        + number("disk_percent") + QStringLiteral(" | Açık Süre: ") + text("uptime")
        + QStringLiteral("\n• Yerel IP: ") + ip;
}

} // namespace

void SessionDrawer::show_telemetry(const QJsonObject &info)
{
    m_ui.lbl_telemetry->setText(telemetry_text(info));
}

void SessionDrawer::set_held_hidden(bool hidden)
{
    setVisible(!hidden && m_ui.btn_toggle_drawer->isChecked());
}

void SessionDrawer::_on_toggle_side_drawer(bool checked)
{
    setVisible(checked);
    emit shown_changed();
}

void SessionDrawer::_send_chat_message()
{
    const QString text = m_ui.inp_chat_msg->text().trimmed();
    if (text.isEmpty())
        return;
    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    // Sent before it is shown as sent: a line that did not leave stays in the field, and the
    // history says so instead of showing it as delivered.
    if (const std::optional<QString> error = send_record(
            m_channel, crypto_protocol::MSG_CHAT, msg::chat_message(m_local_name, text, time))) {
        append_rich_paragraph(m_ui.txt_chat_history,
            palette::qss("<span style='color:$danger_dark;'>Mesaj gönderilemedi: ")
                + error->toHtmlEscaped() + QStringLiteral("</span>"));
        return;
    }
    m_ui.inp_chat_msg->clear();
    append_rich_paragraph(m_ui.txt_chat_history,
        QStringLiteral("<b>[") + time + QStringLiteral("] Ben:</b> ") + text.toHtmlEscaped());
}

void SessionDrawer::_on_chat_received(const QString &sender, const QString &text, const QString &ts)
{
    append_rich_paragraph(m_ui.txt_chat_history,
        palette::qss("<span style='color:$accent;'><b>[") + ts.toHtmlEscaped()
            + QStringLiteral("] ") + sender.toHtmlEscaped() + QStringLiteral(":</b></span> ")
            + text.toHtmlEscaped());
}

void SessionDrawer::_send_remote_command()
{
    const QString command = m_ui.inp_remote_cmd->text().trimmed();
    if (command.isEmpty())
        return;
    m_ui.inp_remote_cmd->clear();
    append_plain_paragraph(m_ui.txt_cmd_output, QStringLiteral("$ ") + command);
    const std::optional<QString> error =
        send_record(m_channel, crypto_protocol::MSG_CMD_REQ, msg::command_request(command));
    if (error)
        append_plain_paragraph(m_ui.txt_cmd_output, QStringLiteral("Hata: ") + *error);
}

void SessionDrawer::_on_cmd_resp_ready(const QJsonObject &resp)
{
    if (resp.value(QLatin1String("op")).toString() != QLatin1String("exec"))
        return;
    append_plain_paragraph(m_ui.txt_cmd_output, display_text(resp.value(QLatin1String("output"))));
}

void SessionDrawer::_toggle_remote_pwd_echo()
{
    const bool hidden = m_ui.inp_remote_set_pwd->echoMode() == QLineEdit::Password;
    m_ui.inp_remote_set_pwd->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
    m_ui.btn_remote_toggle_pwd->setText(
        hidden ? QStringLiteral("Gizle") : QStringLiteral("Göster"));
}

void SessionDrawer::_generate_remote_unattended_pwd()
{
    m_ui.inp_remote_set_pwd->setText(crypto_protocol::generate_random_session_password(10));
    m_ui.inp_remote_set_pwd->setEchoMode(QLineEdit::Normal);
    m_ui.btn_remote_toggle_pwd->setText(QStringLiteral("Gizle"));
}

void SessionDrawer::_send_set_unattended_request()
{
    const QString new_name = m_ui.inp_remote_set_name->text().trimmed();
    const QString new_pwd = m_ui.inp_remote_set_pwd->text().trimmed();
    if (new_name.isEmpty() && new_pwd.isEmpty()) {
        PlainTextBox::show(this, QMessageBox::Warning, QStringLiteral("Eksik Bilgi"),
            QStringLiteral("Lütfen bağlı makine için bir İsim ve/veya yeni Gözetimsiz Erişim "
                           "Parolası girin."));
        return;
    }
    const int min_len = crypto_protocol::MIN_UNATTENDED_PASSWORD_LEN;
    if (!new_pwd.isEmpty() && new_pwd.toUcs4().size() < min_len) {
        PlainTextBox::show(this, QMessageBox::Warning, QStringLiteral("Güvenlik Uyarısı"),
            QStringLiteral("Gözetimsiz erişim parolası en az ") + QString::number(min_len)
                + QStringLiteral(" karakter olmalıdır!"));
        return;
    }
    const std::optional<QString> error = send_record(m_channel, crypto_protocol::MSG_SET_UNATTENDED,
        msg::unattended_setup_request(new_name, new_pwd));
    if (error) {
        PlainTextBox::show(this, QMessageBox::Warning, QStringLiteral("Gönderim Hatası"),
            QStringLiteral("Ayarlar karşı makineye gönderilemedi: ") + *error);
        return;
    }
    // Answers come back in the order of the requests; each is judged by what its request
    // carried, not by what the fields hold by then.
    m_pending_unattended.push_back({new_name, !new_pwd.isEmpty()});
}

void SessionDrawer::_on_unattended_resp_ready(const QJsonObject &resp)
{
    // An answer nobody asked for must neither rename the peer nor claim that a password was
    // created on it.
    if (m_pending_unattended.empty())
        return;
    const PendingUnattendedRequest request = m_pending_unattended.front();
    m_pending_unattended.pop_front();

    if (!panel_text::json_truthy(resp.value(QLatin1String("ok")))) {
        PlainTextBox::show(this, QMessageBox::Warning, QStringLiteral("Karşı Makine Hatası"),
            display_text(resp.value(QLatin1String("error")), QStringLiteral("İşlem başarısız.")));
        return;
    }
    _report_unattended_success(resp, request);
}

void SessionDrawer::_report_unattended_success(
    const QJsonObject &resp, const PendingUnattendedRequest &req)
{
    QString new_name = display_text(resp.value(QLatin1String("device_name")));
    if (new_name.isEmpty())
        new_name = req.name;
    if (new_name.isEmpty())
        new_name = m_channel->peer_name();
    m_channel->set_peer_name(new_name);

    const QString peer_id = m_channel->peer_device_id();
    const QString shown_id = crypto_protocol::format_device_id(peer_id);
    m_ui.inp_remote_set_pwd->clear();
    // The panel renames its badge before it tells the shell.
    emit peer_renamed_or_updated(peer_id, new_name);

    QString text = QStringLiteral("✔ ")
        + display_text(resp.value(QLatin1String("message")),
            QStringLiteral("Ayarlar karşı makinede kaydedildi."))
        + QStringLiteral("\n• Makine Adı: ") + new_name;
    if (req.password_sent) {
        text += QStringLiteral("\n\nBundan sonra buradan '") + new_name + QStringLiteral("' (")
            + shown_id
            + QStringLiteral(") makinesine bağlanmak istediğinizde karşı makinede "
                             "oluşturduğunuz bu parola sorulacaktır.");
    }
    PlainTextBox::show(this, QMessageBox::Information,
        QStringLiteral("Bağlı Makinede İsim ve Gözetimsiz Parola Oluşturuldu"), text);
}
