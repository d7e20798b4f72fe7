#include "app/connect/incoming_list.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/connect/connection_center_ui.h"
#include "app/foundation/palette.h"
#include "app/shell/table_columns.h"

QFrame *IncomingList::build(ConnectionCenterUi &ui)
{
    auto *bottom_card = new QFrame;
    bottom_card->setObjectName(QStringLiteral("CardFrame"));
    auto *bc_v = new QVBoxLayout(bottom_card);
    bc_v->setContentsMargins(20, 14, 20, 14);
    bc_v->setSpacing(10);
    auto *bc_hdr = new QHBoxLayout;
    auto *lbl_recent_title = new QLabel(QStringLiteral("Hızlı erişim"));
    lbl_recent_title->setStyleSheet(
        palette::qss("color: $text; font-size: 15px; font-weight: 700;"));
    bc_hdr->addWidget(lbl_recent_title);
    bc_hdr->addStretch(1);
    ui.btn_open_all_contacts = new QPushButton(QStringLiteral("Tümünü Gör"));
    ui.btn_open_all_contacts->setToolTip(QStringLiteral("Cihaz Listem sayfasını aç"));
    bc_hdr->addWidget(ui.btn_open_all_contacts);
    bc_v->addLayout(bc_hdr);

    ui.quick_devices_container = new QWidget;
    ui.quick_devices_layout = new QHBoxLayout(ui.quick_devices_container);
    ui.quick_devices_layout->setContentsMargins(0, 0, 0, 0);
    ui.quick_devices_layout->setSpacing(12);
    bc_v->addWidget(ui.quick_devices_container);
    bc_v->addWidget(_build_incoming(ui));
    return bottom_card;
}

QWidget *IncomingList::_build_incoming(ConnectionCenterUi &ui)
{
    ui.incoming_container = new QWidget;
    auto *inc_v = new QVBoxLayout(ui.incoming_container);
    inc_v->setContentsMargins(0, 6, 0, 0);
    inc_v->setSpacing(6);
    auto *inc_hdr = new QLabel(QStringLiteral("Bu Bilgisayara Bağlı Olan Kullanıcılar:"));
    inc_hdr->setStyleSheet(palette::qss("font-weight: 700; color: $info; font-size: 12.5px;"));
    inc_v->addWidget(inc_hdr);
    ui.tbl_incoming = new QTableWidget(0, 4);
    ui.tbl_incoming->setHorizontalHeaderLabels({QStringLiteral("Bağlanan ID"),
        QStringLiteral("İsim / IP"), QStringLiteral("Yetki Modu"), QStringLiteral("İşlem")});
    size_table_columns(ui.tbl_incoming, ui.tbl_incoming->horizontalHeader());
    ui.tbl_incoming->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui.tbl_incoming->setMinimumHeight(120);
    // The tick rewrites every row each 2500 ms: an edit would be lost, and the peer's own texts
    // are not the user's to change.
    ui.tbl_incoming->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.tbl_incoming->setSelectionBehavior(QAbstractItemView::SelectRows);
    inc_v->addWidget(ui.tbl_incoming);
    // Hidden before it has a parent, so showing the page leaves it hidden.
    ui.incoming_container->hide();
    return ui.incoming_container;
}
