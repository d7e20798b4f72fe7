#include "app/shell/placeholder_page.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/foundation/palette.h"
#include "app/shell/app_hub.h"
#include "app/shell/page_frame.h"
#include "app/shell/table_columns.h"

PlaceholderPage::PlaceholderPage(int index, QWidget *parent)
    : QWidget(parent)
    , m_index(index)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("CardFrame"));
    auto *card_column = new QVBoxLayout(card);
    card_column->setContentsMargins(24, 24, 24, 24);
    auto *title = new QLabel(PageFrame::page_descriptions().value(index).title);
    title->setObjectName(QStringLiteral("PageTitle"));
    card_column->addWidget(title);
    if (index == PAGE_CONNECT)
        _build_access_widgets(card_column);
    column->addWidget(card);
    column->addStretch(1);
}

void PlaceholderPage::_build_access_widgets(QVBoxLayout *column)
{
    m_access.local_access_badge = new QLabel;
    m_access.local_access_badge->setStyleSheet(palette::qss(
        "background-color: $accent_soft; color: $accent; border: 1px solid $accent_line; "
        "border-radius: 6px; padding: 3px 10px; font-size: 12px; "
        "font-weight: 700;"));
    column->addWidget(m_access.local_access_badge, 0, Qt::AlignLeft);
    m_access.local_access_help = new QLabel(
        QStringLiteral("Bağlanacak kişiyle cihaz ID’nizi ve geçici parolanızı paylaşın."));
    m_access.local_access_help->setObjectName(QStringLiteral("PageCaption"));
    m_access.local_access_help->setWordWrap(true);
    column->addWidget(m_access.local_access_help);
    auto *password_box = new QFrame;
    password_box->setObjectName(QStringLiteral("SubtleBox"));
    m_access.local_password_box = password_box;
    column->addWidget(password_box);

    m_access.incoming_container = new QWidget;
    auto *incoming = new QVBoxLayout(m_access.incoming_container);
    incoming->setContentsMargins(0, 0, 0, 0);
    incoming->addWidget(new QLabel(QStringLiteral("Bu Bilgisayara Bağlı Olan Kullanıcılar:")));
    m_access.tbl_incoming = new QTableWidget(0, 4);
    m_access.tbl_incoming->setHorizontalHeaderLabels({QStringLiteral("Bağlanan ID"),
        QStringLiteral("İsim / IP"), QStringLiteral("Yetki Modu"), QStringLiteral("İşlem")});
    size_table_columns(m_access.tbl_incoming, m_access.tbl_incoming->horizontalHeader());
    m_access.tbl_incoming->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_access.tbl_incoming->setMinimumHeight(120);
    incoming->addWidget(m_access.tbl_incoming);
    m_access.incoming_container->hide();
    column->addWidget(m_access.incoming_container);
}

const LocalAccessUi *PlaceholderPage::local_access() const
{
    return m_index == PAGE_CONNECT ? &m_access : nullptr;
}
