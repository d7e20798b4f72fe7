#include "app/connect/connect_card.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/connect/connection_center_ui.h"
#include "app/foundation/palette.h"
#include "components/ui_components.h"

namespace {

const char FIELD_STYLE[] = "color: $text_strong; font-size: 12.5px; font-weight: 700;";

} // namespace

QFrame *ConnectCard::build(ConnectionCenterUi &ui)
{
    auto *right_card = new QFrame;
    right_card->setObjectName(QStringLiteral("CardFrame"));
    auto *r_vbox = new QVBoxLayout(right_card);
    r_vbox->setContentsMargins(24, 24, 24, 24);
    r_vbox->setSpacing(16);
    auto *remote_eyebrow = new QLabel(QStringLiteral("UZAKTAN ÇALIŞIN"));
    remote_eyebrow->setObjectName(QStringLiteral("Eyebrow"));
    r_vbox->addWidget(remote_eyebrow);
    auto *lbl_r_hdr = new QLabel(QStringLiteral("Bir bilgisayara bağlanın"));
    lbl_r_hdr->setWordWrap(true);
    lbl_r_hdr->setStyleSheet(palette::qss("color: $text; font-size: 17px; font-weight: 700;"));
    r_vbox->addWidget(lbl_r_hdr);
    auto *remote_help =
        new QLabel(QStringLiteral("Karşı bilgisayarın ID’sini girin ve erişim türünü seçin."));
    remote_help->setObjectName(QStringLiteral("PageCaption"));
    remote_help->setWordWrap(true);
    r_vbox->addWidget(remote_help);
    _build_fields(r_vbox, ui);
    _build_actions(r_vbox, ui);
    r_vbox->addStretch(1);
    return right_card;
}

void ConnectCard::_build_fields(QVBoxLayout *r_vbox, ConnectionCenterUi &ui)
{
    r_vbox->addWidget(ui_components::make_label(
        QStringLiteral("Karşı Cihaz ID"), ui_components::StyleSheet(palette::qss(FIELD_STYLE))));
    ui.inp_target_id = new QLineEdit;
    ui.inp_target_id->setMinimumHeight(44);
    ui.inp_target_id->setPlaceholderText(QStringLiteral("Cihaz ID veya IP:port"));
    ui.inp_target_id->setStyleSheet(
        QStringLiteral("font-family: 'Roboto Mono', 'Consolas', monospace; font-size: 18px; "
                       "font-weight: 700; padding: 6px 14px;"));
    ui.inp_target_id->setToolTip(
        QStringLiteral("Bağlanılacak bilgisayarın 9 haneli Cihaz ID numarası"));
    r_vbox->addWidget(ui.inp_target_id);

    r_vbox->addWidget(ui_components::make_label(
        QStringLiteral("Bağlantı parolası"), ui_components::StyleSheet(palette::qss(FIELD_STYLE))));
    ui.inp_target_pwd = new QLineEdit;
    ui.inp_target_pwd->setEchoMode(QLineEdit::Password);
    ui.inp_target_pwd->setMinimumHeight(42);
    ui.inp_target_pwd->setPlaceholderText(QStringLiteral("Parola girin; boşsa bağlantıda sorulur"));
    ui.inp_target_pwd->setStyleSheet(
        QStringLiteral("font-size: 14px; font-weight: 600; padding: 6px 14px;"));
    ui.inp_target_pwd->setToolTip(QStringLiteral("Karşı bilgisayarın geçici veya sabit şifresi"));
    r_vbox->addWidget(ui.inp_target_pwd);

    r_vbox->addWidget(ui_components::make_label(
        QStringLiteral("Bağlantı Modu"), ui_components::StyleSheet(palette::qss(FIELD_STYLE))));
    ui.cmb_connect_mode = new ui_components::ContentComboBox;
    ui.cmb_connect_mode->addItem(
        QStringLiteral("Uzak Masaüstü (Tam Kontrol)"), QStringLiteral("full"));
    ui.cmb_connect_mode->addItem(QStringLiteral("Sadece Ekranı İzle"), QStringLiteral("view"));
    ui.cmb_connect_mode->addItem(
        QStringLiteral("Yalnız dosya aktarımı"), QStringLiteral("file_only"));
    ui.cmb_connect_mode->setToolTip(QStringLiteral("Bağlantı modunu seçin"));
    r_vbox->addWidget(ui.cmb_connect_mode);
}

void ConnectCard::_build_actions(QVBoxLayout *r_vbox, ConnectionCenterUi &ui)
{
    r_vbox->addSpacing(4);
    ui.btn_connect = new QPushButton(QStringLiteral("Bağlantıyı başlat"));
    ui.btn_connect->setObjectName(QStringLiteral("PrimaryBtn"));
    ui.btn_connect->setMinimumHeight(46);
    ui.btn_connect->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700;"));
    ui.btn_connect->setToolTip(QStringLiteral("Karşı bilgisayara bağlan"));
    r_vbox->addWidget(ui.btn_connect);
    ui.btn_add_to_list = new QPushButton(QStringLiteral("Cihaz Listeme Kaydet"));
    ui.btn_add_to_list->setToolTip(QStringLiteral("Girilen Cihaz ID'yi Cihaz Listeme kaydet"));
    r_vbox->addWidget(ui.btn_add_to_list);
    auto *verification_hint =
        new QLabel(QStringLiteral("İlk bağlantıda cihaz kimliğini karşı tarafla doğrulayın."));
    verification_hint->setWordWrap(true);
    verification_hint->setStyleSheet(palette::qss(
        "background: $info_soft; color: $info_dark; border-radius: 8px; padding: 12px;"));
    r_vbox->addWidget(verification_hint);
}
