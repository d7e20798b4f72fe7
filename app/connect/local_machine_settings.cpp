#include "app/connect/local_machine_settings.h"

#include <QLineEdit>
#include <QPushButton>

#include "app/connect/connection_center_ui.h"
#include "app/connect/plain_text_box.h"
#include "app/shell/app_hub.h"
#include "app/shell/lan_service.h"
#include "components/crypto_protocol.h"
#include "components/network_engine.h"

namespace {

/// This machine's own directory entry is addressed by its ID and the loopback host.
const char *const OWN_HOST = "127.0.0.1";

/// Characters as the user sees them: a surrogate pair is one.
int code_points(const QString &text)
{
    return int(text.toUcs4().size());
}

} // namespace

LocalMachineSettings::LocalMachineSettings(
    AppHub &hub, const ConnectionCenterUi &ui, std::function<void()> contacts_changed)
    : m_hub(hub)
    , m_ui(ui)
    , m_contacts_changed(std::move(contacts_changed))
{
}

void LocalMachineSettings::_contacts_changed()
{
    if (m_contacts_changed)
        m_contacts_changed();
}

void LocalMachineSettings::_rename_this_machine(const QString &name)
{
    crypto_protocol::DeviceIdentity &identity = m_hub.identity();
    identity.set_device_name(name);
    m_hub.vault().rename_contact(identity.device_id(), QString::fromLatin1(OWN_HOST), name);
}

void LocalMachineSettings::_save_my_device_name()
{
    const QString new_name = m_ui.inp_my_device_name->text().trimmed();
    if (new_name.isEmpty()) {
        PlainTextBox::warning(m_hub.dialog_parent(), QStringLiteral("Eksik İsim"),
            QStringLiteral("Lütfen bu makine için bir görünür isim girin."));
        return;
    }
    _rename_this_machine(new_name);
    m_hub.lan_discovery().broadcast_now();
    _contacts_changed();
    m_hub.audit().record(QStringLiteral("INFO"), QStringLiteral("Bu Makinenin Adı Güncellendi"),
        QStringLiteral("Yeni makine adı: ") + new_name);
    PlainTextBox::information(m_hub.dialog_parent(), QStringLiteral("Makine Adı Kaydedildi"),
        QStringLiteral("Bu makinenin görünür adı '") + new_name
            + QStringLiteral("' olarak güncellendi ve ağda yayınlandı."));
}

void LocalMachineSettings::_toggle_my_unattended_pwd_echo()
{
    const bool hidden = m_ui.inp_unattended_pwd->echoMode() == QLineEdit::Password;
    m_ui.inp_unattended_pwd->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
    m_ui.btn_toggle_my_unatt->setText(hidden ? QStringLiteral("Gizle") : QStringLiteral("Göster"));
}

void LocalMachineSettings::_generate_my_unattended_pwd()
{
    m_ui.inp_unattended_pwd->setText(crypto_protocol::generate_random_session_password(10));
    m_ui.inp_unattended_pwd->setEchoMode(QLineEdit::Normal);
    m_ui.btn_toggle_my_unatt->setText(QStringLiteral("Gizle"));
}

void LocalMachineSettings::_save_my_unattended_password()
{
    const QString password = m_ui.inp_unattended_pwd->text().trimmed();
    if (code_points(password) < crypto_protocol::MIN_UNATTENDED_PASSWORD_LEN) {
        PlainTextBox::warning(m_hub.dialog_parent(), QStringLiteral("Güvenlik Uyarısı"),
            QStringLiteral("Gözetimsiz erişim parolası en az ")
                + QString::number(crypto_protocol::MIN_UNATTENDED_PASSWORD_LEN)
                + QStringLiteral(" karakter olmalıdır!"));
        return;
    }
    crypto_protocol::DeviceIdentity &identity = m_hub.identity();
    const QString new_name = m_ui.inp_my_device_name->text().trimmed();
    if (!new_name.isEmpty() && new_name != identity.device_name())
        _rename_this_machine(new_name);
    identity.set_unattended_password(password);
    m_ui.inp_unattended_pwd->clear();
    m_hub.lan_discovery().broadcast_now();
    _contacts_changed();
    m_hub.audit().record(QStringLiteral("SECURITY"),
        QStringLiteral("Bu Makinede Gözetimsiz Parola Oluşturuldu"),
        QStringLiteral("Makine: ") + identity.device_name()
            + QStringLiteral(" | Ed25519 PAKEv3 + PBKDF2-HMAC-SHA256 (200.000 iterasyon) "
                             "doğrulayıcısı kaydedildi."));
    PlainTextBox::information(m_hub.dialog_parent(),
        QStringLiteral("Gözetimsiz Erişim Parolası Oluşturuldu"),
        QStringLiteral("Bu makinede (") + identity.device_name() + QStringLiteral(" — ID: ")
            + crypto_protocol::format_device_id(identity.device_id())
            + QStringLiteral(") Gözetimsiz Erişim Parolası Ed25519 PAKEv3 + PBKDF2-HMAC-SHA256 "
                             "ile oluşturuldu!\n\nBaşka bir bilgisayardan veya Cihaz Listenizden "
                             "bu makineye bağlanmak istediğinizde burada oluşturduğunuz bu parola "
                             "sorulacaktır."));
}
