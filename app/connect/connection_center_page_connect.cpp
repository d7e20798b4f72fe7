// The connect form's actions: a typed target and password (asking for a missing one), and the
// loopback test against this machine's own host server. Both go through the hub's launcher.
#include <QLineEdit>

#include "app/connect/connection_center_page.h"
#include "app/connect/plain_text_box.h"
#include "app/launch/session_launcher.h"
#include "app/shell/app_hub.h"
#include "components/crypto_protocol.h"
#include "components/ui_components.h"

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
    SessionLauncher &launcher = m_hub.session_launcher();
    if (password.isEmpty()) {
        const QString normalized = crypto_protocol::normalize_device_id(target);
        const bool by_id = crypto_protocol::is_device_id(normalized);
        const std::optional<ConnectPromptAnswer> answer = launcher.ask_connect_password(
            m_hub.vault().get_custom_name(
                normalized, QStringLiteral("Uzak Makine (") + target + QStringLiteral(")")),
            by_id ? normalized : QString(), target, mode);
        if (!answer)
            return;
        password = answer->password;
        mode = answer->mode;
        if (!answer->machine_name.isEmpty() && by_id) {
            m_hub.vault().rename_contact(
                normalized, QStringLiteral("127.0.0.1"), answer->machine_name);
            emit contacts_changed();
        }
    }
    launcher.start_remote_connection(target, password, mode);
}

void ConnectionCenterPage::connect_form_target(const QString &target)
{
    m_ui.inp_target_id->setText(target);
    _on_connect_clicked();
}

void ConnectionCenterPage::_connect_local_loopback_test()
{
    const QString own_id = m_hub.identity().device_id();
    const QString password = m_hub.session_password();
    m_ui.inp_target_id->setText(crypto_protocol::format_device_id(own_id));
    m_ui.inp_target_pwd->setText(password);
    m_hub.session_launcher().start_remote_connection(own_id, password, QStringLiteral("full"));
}
