#include "app/launch/unattended_password_prompt_dialog.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/foundation/global_light_stylesheet.h"
#include "app/foundation/palette.h"
#include "components/crypto_protocol.h"
#include "components/ui_components.h"

UnattendedPasswordPromptDialog::UnattendedPasswordPromptDialog(const QString &machine_name,
    const QString &device_id, const QString &endpoint_str, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("◆ Gözetimsiz Erişim Parolası Sor — Şifreli Bağlantı"));
    resize(540, 340);
    setStyleSheet(GLOBAL_LIGHT_STYLESHEET());

    auto *content = new QWidget;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(ui_components::scroll_content(content));

    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(12);
    layout->addWidget(build_card(machine_name, device_id, endpoint_str));
    build_form(layout, machine_name);
    build_buttons(layout);
    inp_password->setFocus();
}

QWidget *UnattendedPasswordPromptDialog::build_card(
    const QString &machine_name, const QString &device_id, const QString &endpoint_str)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("AccentCard"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 10, 14, 10);
    // Names and addresses may come from the network: never let them be read as markup.
    layout->addWidget(
        ui_components::make_label(QStringLiteral("▸ Bağlanılacak Makine: ") + machine_name,
            ui_components::StyleSheet(
                palette::qss("color: $accent; font-size: 16px; font-weight: 700;")),
            ui_components::PlainText | ui_components::WordWrap));
    const QString shown_id =
        device_id.isEmpty() ? QStringLiteral("-") : crypto_protocol::format_device_id(device_id);
    layout->addWidget(ui_components::make_label(QStringLiteral("Cihaz ID: ") + shown_id
            + QStringLiteral("   |   Adres: ") + endpoint_str
            + QStringLiteral("\nKarşı makinede oluşturduğunuz Gözetimsiz Erişim Parolasını (veya "
                             "anlık oturum parolasını) girin:"),
        ui_components::StyleSheet(palette::qss("color: $accent_dark; font-size: 12px;")),
        ui_components::PlainText | ui_components::WordWrap));
    return card;
}

void UnattendedPasswordPromptDialog::build_form(QVBoxLayout *layout, const QString &machine_name)
{
    auto *form = new QFormLayout;
    form->setSpacing(10);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);

    inp_machine_name = new QLineEdit(machine_name);
    inp_machine_name->setPlaceholderText(
        QStringLiteral("Bu makineye özel bir isim verebilirsiniz..."));
    inp_machine_name->setToolTip(
        QStringLiteral("Bu makinenin Cihaz ve Müşteri Listenizde görünecek özel adı"));
    form->addRow(QStringLiteral("Makineye Verdiğiniz İsim:"), inp_machine_name);

    inp_password = new QLineEdit;
    inp_password->setEchoMode(QLineEdit::Password);
    inp_password->setPlaceholderText(
        QStringLiteral("Karşı makinede oluşturduğunuz gözetimsiz parolayı yazın..."));
    inp_password->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700;"));
    inp_password->setToolTip(
        QStringLiteral("Karşı bilgisayarda oluşturulan Gözetimsiz Erişim Parolası"));
    connect(
        inp_password, &QLineEdit::returnPressed, this, &UnattendedPasswordPromptDialog::_on_accept);
    btn_toggle_echo = new QPushButton(QStringLiteral("Göster"));
    btn_toggle_echo->setToolTip(QStringLiteral("Yazdığınız parolayı göster veya gizle"));
    // A dialog's buttons are auto-default: Return in the password field, after its own
    // returnPressed, would also press one of them (toggle the echo, accept twice or cancel).
    btn_toggle_echo->setAutoDefault(false);
    connect(btn_toggle_echo, &QPushButton::clicked, this,
        &UnattendedPasswordPromptDialog::_toggle_echo);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(inp_password, 1);
    row->addWidget(btn_toggle_echo);
    form->addRow(QStringLiteral("Gözetimsiz Erişim Parolası:"), row);

    cmb_mode = new ui_components::ContentComboBox;
    cmb_mode->addItem(QStringLiteral("◆ Tam Kontrol (Uzak Masaüstü + Fare/Klavye + Dosya)"),
        QStringLiteral("full"));
    cmb_mode->addItem(
        QStringLiteral("● Sadece Ekran İzleme (Salt Okunur Görüntüleme)"), QStringLiteral("view"));
    cmb_mode->addItem(QStringLiteral("Yalnız dosya aktarımı"), QStringLiteral("file_only"));
    cmb_mode->setToolTip(QStringLiteral("Uzak masaüstü bağlantı yetki modu"));
    form->addRow(QStringLiteral("Bağlantı Yetki Modu:"), cmb_mode);
    layout->addLayout(form);
}

void UnattendedPasswordPromptDialog::build_buttons(QVBoxLayout *layout)
{
    auto *row = new ui_components::FlowLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto *confirm = new QPushButton(QStringLiteral("✔ Parolayı Doğrula ve Uzak Masaüstüne Bağlan"));
    confirm->setObjectName(QStringLiteral("PrimaryBtn"));
    confirm->setToolTip(
        QStringLiteral("PBKDF2-HMAC-SHA256 + X25519 + AES-256-GCM ile parolayı doğrulayıp bağlan"));
    connect(confirm, &QPushButton::clicked, this, &UnattendedPasswordPromptDialog::_on_accept);
    confirm->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("İptal"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(confirm);
    row->addWidget(cancel);
    layout->addLayout(row);
}

void UnattendedPasswordPromptDialog::_toggle_echo()
{
    const bool hidden = inp_password->echoMode() == QLineEdit::Password;
    inp_password->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
    btn_toggle_echo->setText(hidden ? QStringLiteral("Gizle") : QStringLiteral("Göster"));
}

void UnattendedPasswordPromptDialog::_on_accept()
{
    if (inp_password->text().trimmed().isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Parola Gerekli"),
            QStringLiteral(
                "Lütfen karşı makinede oluşturduğunuz Gözetimsiz Erişim Parolasını girin!"));
        return;
    }
    accept();
}

std::tuple<QString, QString, QString> UnattendedPasswordPromptDialog::get_values() const
{
    const QString mode =
        cmb_mode->currentIndex() >= 0 ? cmb_mode->currentData().toString() : QString();
    return {inp_password->text().trimmed(), inp_machine_name->text().trimmed(),
        mode.isEmpty() ? QStringLiteral("full") : mode};
}
