#include "app/connect/password_name_boxes.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/connect/connection_center_ui.h"
#include "app/foundation/palette.h"
#include "components/ui_components.h"

namespace {

const char *const TITLE_STYLE = "color: $text_secondary; font-size: 12px; font-weight: 700;";

} // namespace

void PasswordNameBoxes::build(QVBoxLayout *l_vbox, ConnectionCenterUi &ui,
    const QString &session_password, const QString &device_name)
{
    _build_session_password_box(l_vbox, ui, session_password);
    _build_name_box(l_vbox, ui, device_name);
    _build_unattended_box(l_vbox, ui);
}

void PasswordNameBoxes::_build_session_password_box(
    QVBoxLayout *l_vbox, ConnectionCenterUi &ui, const QString &session_password)
{
    QVBoxLayout *pwd_v = nullptr;
    ui.local_password_box =
        ui_components::make_card(ui_components::CardLook::Subtle, QMargins(14, 10, 14, 12), &pwd_v);
    pwd_v->setSpacing(6);
    pwd_v->addWidget(ui_components::make_label(
        QStringLiteral("Geçici Şifre"), ui_components::StyleSheet(palette::qss(TITLE_STYLE))));
    auto *pwd_inp_row = new QHBoxLayout;
    pwd_inp_row->setSpacing(10);
    ui.inp_my_session_pwd = new QLineEdit(session_password);
    ui.inp_my_session_pwd->setReadOnly(true);
    ui.inp_my_session_pwd->setEchoMode(QLineEdit::Password);
    ui.inp_my_session_pwd->setMinimumHeight(40);
    ui.inp_my_session_pwd->setCursorPosition(0);
    ui.inp_my_session_pwd->setStyleSheet(
        palette::qss("font-family: 'Roboto Mono', 'Consolas', monospace; font-size: 18px; "
                     "font-weight: 700; color: $info; background: $surface; "
                     "border: 1px solid $line_strong; border-radius: 8px; padding: 4px 12px;"));
    ui.inp_my_session_pwd->setToolTip(
        QStringLiteral("Tek seferlik bağlantılar için kullanılan geçici şifre"));
    ui.btn_regen_pwd = new QPushButton(QStringLiteral("Yenile"));
    ui.btn_regen_pwd->setToolTip(QStringLiteral("Yeni bir geçici şifre üret"));
    pwd_inp_row->addWidget(ui.inp_my_session_pwd, 1);
    ui.show_password = new QPushButton(QStringLiteral("Göster"));
    ui.show_password->setCheckable(true);
    ui.show_password->setToolTip(
        QStringLiteral("Geçici bağlantı parolasını gösterin veya gizleyin"));
    QLineEdit *field = ui.inp_my_session_pwd;
    QPushButton *button = ui.show_password;
    QObject::connect(button, &QPushButton::toggled, button, [field, button](bool visible) {
        field->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
        button->setText(visible ? QStringLiteral("Gizle") : QStringLiteral("Göster"));
    });
    pwd_inp_row->addWidget(ui.show_password);
    pwd_inp_row->addWidget(ui.btn_regen_pwd);
    pwd_v->addLayout(pwd_inp_row);
    l_vbox->addWidget(ui.local_password_box);
}

void PasswordNameBoxes::_build_name_box(
    QVBoxLayout *l_vbox, ConnectionCenterUi &ui, const QString &device_name)
{
    QVBoxLayout *meta_v = nullptr;
    QFrame *meta_box = ui_components::make_card(
        ui_components::CardLook::Subtle, QMargins(14, 10, 14, 10), &meta_v);
    meta_v->setSpacing(6);
    meta_v->addWidget(ui_components::make_label(
        QStringLiteral("Bilgisayar Adı"), ui_components::StyleSheet(palette::qss(TITLE_STYLE))));
    auto *my_name_row = new QHBoxLayout;
    my_name_row->setSpacing(12);
    ui.inp_my_device_name = new QLineEdit(device_name);
    ui.inp_my_device_name->setMinimumHeight(38);
    ui.inp_my_device_name->setPlaceholderText(QStringLiteral("Örn: Muhasebe-PC"));
    ui.inp_my_device_name->setToolTip(QStringLiteral("Bu bilgisayarın görünür adı"));
    ui.btn_save_my_name = new QPushButton(QStringLiteral("Kaydet"));
    ui.btn_save_my_name->setObjectName(QStringLiteral("InfoBtn"));
    ui.btn_save_my_name->setToolTip(QStringLiteral("Bilgisayar adını kaydet"));
    my_name_row->addWidget(ui.inp_my_device_name, 1);
    my_name_row->addWidget(ui.btn_save_my_name);
    meta_v->addLayout(my_name_row);
    l_vbox->addWidget(meta_box);
}

void PasswordNameBoxes::_build_unattended_box(QVBoxLayout *l_vbox, ConnectionCenterUi &ui)
{
    QVBoxLayout *ub_v = nullptr;
    QFrame *unatt_box =
        ui_components::make_card(ui_components::CardLook::Subtle, QMargins(14, 8, 14, 8), &ub_v);
    ub_v->setSpacing(8);
    auto *ub_top = new QHBoxLayout;
    ub_top->setSpacing(12);
    auto *lbl_unatt = new QLabel(QStringLiteral("Sabit Şifre (Sürekli Erişim)"));
    lbl_unatt->setWordWrap(true);
    lbl_unatt->setStyleSheet(palette::qss("color: $accent; font-size: 12.5px; font-weight: 700;"));
    ub_top->addWidget(lbl_unatt, 1);
    ui.btn_toggle_unatt_panel = new QPushButton(QStringLiteral("Ayarla"));
    ui.btn_toggle_unatt_panel->setCheckable(true);
    ui.btn_toggle_unatt_panel->setToolTip(
        QStringLiteral("Bu bilgisayara her zaman bağlanabilmek için sabit şifre belirleyin"));
    ub_top->addWidget(ui.btn_toggle_unatt_panel);
    ub_v->addLayout(ub_top);

    QWidget *form = _build_unattended_form(ui);
    // Hidden before it has a parent, so showing the page leaves it folded.
    form->hide();
    QObject::connect(ui.btn_toggle_unatt_panel, &QPushButton::toggled, form, &QWidget::setVisible);
    ub_v->addWidget(form);
    l_vbox->addWidget(unatt_box);
}

QWidget *PasswordNameBoxes::_build_unattended_form(ConnectionCenterUi &ui)
{
    ui.unatt_form_widget = new QWidget;
    auto *uf_v = new QVBoxLayout(ui.unatt_form_widget);
    uf_v->setContentsMargins(0, 4, 0, 0);
    uf_v->setSpacing(12);
    auto *unatt_row = new QHBoxLayout;
    unatt_row->setSpacing(12);
    ui.inp_unattended_pwd = new QLineEdit;
    ui.inp_unattended_pwd->setEchoMode(QLineEdit::Password);
    ui.inp_unattended_pwd->setMinimumHeight(36);
    ui.inp_unattended_pwd->setPlaceholderText(QStringLiteral("En az 8 karakterli sabit şifre..."));
    ui.inp_unattended_pwd->setToolTip(
        QStringLiteral("Bu bilgisayara bağlanırken kullanılacak sabit şifre"));
    unatt_row->addWidget(ui.inp_unattended_pwd, 1);
    ui.btn_toggle_my_unatt = new QPushButton(QStringLiteral("Göster"));
    ui.btn_toggle_my_unatt->setToolTip(
        QStringLiteral("Gözetimsiz erişim parolasını gösterin veya gizleyin"));
    unatt_row->addWidget(ui.btn_toggle_my_unatt);
    ui.btn_gen_unatt = new QPushButton(QStringLiteral("Üret"));
    ui.btn_gen_unatt->setObjectName(QStringLiteral("InfoBtn"));
    ui.btn_gen_unatt->setToolTip(
        QStringLiteral("Yeni ve rastgele bir gözetimsiz erişim parolası oluşturun"));
    unatt_row->addWidget(ui.btn_gen_unatt);
    uf_v->addLayout(unatt_row);
    ui.btn_save_unatt = new QPushButton(QStringLiteral("Sabit Şifreyi Kaydet"));
    ui.btn_save_unatt->setObjectName(QStringLiteral("PrimaryBtn"));
    ui.btn_save_unatt->setToolTip(
        QStringLiteral("Bu bilgisayarın gözetimsiz erişim parolasını kaydedin"));
    uf_v->addWidget(ui.btn_save_unatt);
    return ui.unatt_form_widget;
}
