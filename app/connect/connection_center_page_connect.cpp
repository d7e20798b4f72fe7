// The connect form's actions: a typed target and password (asking for a missing one), and the
// loopback test against this machine's own host server.
#include <tuple>

#include <QLineEdit>

#include "app/connect/connection_center_page.h"
#include "app/connect/plain_text_box.h"
#include "app/connect/unattended_password_prompt_dialog.h"
#include "app/shell/app_hub.h"
#include "components/crypto_protocol.h"
#include "components/ui_components.h"

void ConnectionCenterPage::start_remote_connection(
    const QString &target_input, const QString &password, const QString &requested_mode)
{
    m_flow->start_remote_connection(target_input, password, requested_mode);
}

void ConnectionCenterPage::_on_connect_clicked()
{
    const QString target = m_ui.inp_target_id->text().trimmed();
    QString password = m_ui.inp_target_pwd->text().trimmed();
    QString mode = m_ui.cmb_connect_mode->currentData().toString();
    if (mode.isEmpty())
        mode = QStringLiteral("full");
    if (target.isEmpty()) {
        PlainTextBox::warning(m_hub.dialog_parent(), QStringLiteral("Eksik Bilgi"),
            QStringLiteral("Lütfen karşı bilgisayarın 9 Haneli Cihaz ID'sini veya IP:Port "
                           "adresini girin."));
        return;
    }
    if (password.isEmpty()) {
        const QString normalized = crypto_protocol::normalize_device_id(target);
        const bool by_id = crypto_protocol::is_device_id(normalized);
        UnattendedPasswordPromptDialog dialog(
            m_hub.vault().get_custom_name(
                normalized, QStringLiteral("Uzak Makine (") + target + QStringLiteral(")")),
            by_id ? normalized : QString(), target, m_hub.dialog_parent());
        const int preset = dialog.cmb_mode->findData(mode);
        if (preset >= 0)
            dialog.cmb_mode->setCurrentIndex(preset);
        if (dialog.exec() != QDialog::Accepted)
            return;
        QString machine_name;
        std::tie(password, machine_name, mode) = dialog.get_values();
        if (!machine_name.isEmpty() && by_id) {
            m_hub.vault().rename_contact(normalized, QStringLiteral("127.0.0.1"), machine_name);
            emit contacts_changed();
        }
    }
    start_remote_connection(target, password, mode);
}

void ConnectionCenterPage::connect_form_target(const QString &target)
{
    m_ui.inp_target_id->setText(target);
    _on_connect_clicked();
}

std::optional<ConnectPromptAnswer> ConnectionCenterPage::ask_connect_password(
    const QString &machine_name, const QString &device_id, const QString &endpoint)
{
    UnattendedPasswordPromptDialog dialog(machine_name, device_id, endpoint, m_hub.dialog_parent());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    ConnectPromptAnswer answer;
    std::tie(answer.password, answer.machine_name, answer.mode) = dialog.get_values();
    return answer;
}

void ConnectionCenterPage::_connect_local_loopback_test()
{
    const QString own_id = m_hub.identity().device_id();
    const QString password = m_hub.session_password();
    m_ui.inp_target_id->setText(crypto_protocol::format_device_id(own_id));
    m_ui.inp_target_pwd->setText(password);
    start_remote_connection(own_id, password, QStringLiteral("full"));
}

void ConnectionCenterPage::start_loopback_test()
{
    _connect_local_loopback_test();
}
