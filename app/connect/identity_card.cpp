#include "app/connect/identity_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/connect/connection_center_ui.h"
#include "app/foundation/palette.h"
#include "components/crypto_protocol.h"

void IdentityCard::build(
    QVBoxLayout *l_vbox, ConnectionCenterUi &ui, const crypto_protocol::DeviceIdentity &identity)
{
    _build_header(l_vbox, ui);
    _build_id_box(l_vbox, ui, identity);
}

void IdentityCard::_build_header(QVBoxLayout *l_vbox, ConnectionCenterUi &ui)
{
    auto *local_eyebrow = new QLabel(QStringLiteral("ERİŞİM PAYLAŞIN"));
    local_eyebrow->setObjectName(QStringLiteral("Eyebrow"));
    l_vbox->addWidget(local_eyebrow);

    auto *l_hdr_row = new QHBoxLayout;
    auto *lbl_l_hdr = new QLabel(QStringLiteral("Bu bilgisayara erişim verin"));
    lbl_l_hdr->setWordWrap(true);
    lbl_l_hdr->setStyleSheet(palette::qss("color: $text; font-size: 17px; font-weight: 700;"));
    l_hdr_row->addWidget(lbl_l_hdr, 1);
    ui.local_access_badge = new QLabel;
    ui.local_access_badge->setStyleSheet(palette::qss(
        "background-color: $accent_soft; color: $accent; border: 1px solid $accent_line; "
        "border-radius: 6px; padding: 3px 10px; font-size: 12px; "
        "font-weight: 700;"));
    l_hdr_row->addWidget(ui.local_access_badge);
    l_vbox->addLayout(l_hdr_row);

    ui.local_access_help = new QLabel(
        QStringLiteral("Bağlanacak kişiyle cihaz ID’nizi ve geçici parolanızı paylaşın."));
    ui.local_access_help->setObjectName(QStringLiteral("PageCaption"));
    ui.local_access_help->setWordWrap(true);
    l_vbox->addWidget(ui.local_access_help);
}

void IdentityCard::_build_id_box(
    QVBoxLayout *l_vbox, ConnectionCenterUi &ui, const crypto_protocol::DeviceIdentity &identity)
{
    auto *id_box = new QFrame;
    id_box->setObjectName(QStringLiteral("SubtleBox"));
    auto *id_v = new QVBoxLayout(id_box);
    id_v->setContentsMargins(14, 10, 14, 12);
    id_v->setSpacing(6);
    auto *lbl_id_title = new QLabel(QStringLiteral("CİHAZ ID"));
    lbl_id_title->setStyleSheet(
        palette::qss("color: $text_secondary; font-size: 12px; font-weight: 700;"));
    id_v->addWidget(lbl_id_title);

    auto *id_inp_row = new QHBoxLayout;
    id_inp_row->setSpacing(10);
    ui.inp_my_id = new QLineEdit(crypto_protocol::format_device_id(identity.device_id()));
    ui.inp_my_id->setReadOnly(true);
    ui.inp_my_id->setMinimumHeight(42);
    ui.inp_my_id->setCursorPosition(0);
    ui.inp_my_id->setStyleSheet(
        palette::qss("font-family: 'Roboto Mono', 'Consolas', monospace; font-size: 25px; "
                     "font-weight: 700; color: $text; background: transparent; "
                     "border: none; padding: 4px 0px;"));
    ui.inp_my_id->setToolTip(QStringLiteral("Bu bilgisayarın 9 haneli Cihaz ID numarası"));
    ui.btn_copy_id = new QPushButton(QStringLiteral("Kopyala"));
    ui.btn_copy_id->setToolTip(QStringLiteral("Cihaz ID numarasını panoya kopyala"));
    id_inp_row->addWidget(ui.inp_my_id, 1);
    id_inp_row->addWidget(ui.btn_copy_id);
    id_v->addLayout(id_inp_row);

    ui.identity_toggle = new QPushButton(QStringLiteral("Cihaz kimliğini doğrula"));
    ui.identity_toggle->setCheckable(true);
    ui.identity_toggle->setToolTip(
        QStringLiteral("İlk bağlantıda karşılaştırılacak tam cihaz parmak izini görüntüleyin"));
    id_v->addWidget(ui.identity_toggle);
    _build_details(id_v, ui, identity);
    l_vbox->addWidget(id_box);
}

void IdentityCard::_build_details(
    QVBoxLayout *id_v, ConnectionCenterUi &ui, const crypto_protocol::DeviceIdentity &identity)
{
    ui.identity_details = new QWidget;
    auto *details_layout = new QVBoxLayout(ui.identity_details);
    details_layout->setContentsMargins(0, 8, 0, 0);
    details_layout->setSpacing(10);
    details_layout->addWidget(new QLabel(QStringLiteral("Tam cihaz parmak izi")));
    ui.identity_fp = new QLineEdit(identity.fingerprint());
    ui.identity_fp->setReadOnly(true);
    ui.identity_fp->setMinimumHeight(36);
    ui.identity_fp->setToolTip(
        QStringLiteral("İlk bağlantıda karşı tarafın bu tam parmak izini doğrulaması gerekir"));
    details_layout->addWidget(ui.identity_fp);
    ui.fingerprint_copy = new QPushButton(QStringLiteral("Parmak izini kopyala"));
    ui.fingerprint_copy->setToolTip(QStringLiteral(
        "Karşı tarafla güvenilir bir kanaldan karşılaştırmak için cihaz parmak izini kopyalayın"));
    details_layout->addWidget(ui.fingerprint_copy);
    ui.protection =
        new QLabel(QStringLiteral("Yerel anahtar koruması: ") + identity.storage_protection());
    ui.protection->setWordWrap(true);
    details_layout->addWidget(ui.protection);
    id_v->addWidget(ui.identity_details);
    ui.identity_details->hide();
    QObject::connect(
        ui.identity_toggle, &QPushButton::toggled, ui.identity_details, &QWidget::setVisible);
}
