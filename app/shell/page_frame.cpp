#include "app/shell/page_frame.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/foundation/app_constants.h"
#include "app/foundation/palette.h"
#include "components/ui_components.h"

namespace {

struct NavEntry
{
    const char *button;
    const char *tooltip;
};

const NavEntry NAV_ENTRIES[] = {
    {"Bağlantı merkezi", "Bu bilgisayarın ID/parolası ve karşı bilgisayara bağlanma ekranı"},
    {"Cihazlarım", "Kayıtlı bilgisayarlarınız, müşterileriniz ve yerel ağdaki cihazlar"},
    {"Aktif oturumlar (0)", "Açık olan canlı uzak masaüstü ekranları"},
    {"Dosya aktarımı", "Çift yönlü şifreli dosya gönderme ve alma"},
    {"Kurulum ve erişim", "Gözetimsiz erişim ve karşı taraf kurulum paketi"},
    {"Güvenlik ve kayıtlar", "Güvenlik izinleri, cihaz kimliği ve denetim kayıtları"},
};

constexpr int NAV_ENTRIES_COUNT = int(sizeof NAV_ENTRIES / sizeof NAV_ENTRIES[0]);

} // namespace

const QVector<PageDescription> &PageFrame::page_descriptions()
{
    static const QVector<PageDescription> descriptions = {
        {QStringLiteral("Bağlantı merkezi"),
            QStringLiteral("Bir bilgisayara bağlanın veya bu bilgisayara erişim verin.")},
        {QStringLiteral("Cihazlarım"),
            QStringLiteral("Kayıtlı bilgisayarlarınız ve yerel ağda bulunan cihazlar.")},
        {QStringLiteral("Aktif oturumlar"),
            QStringLiteral("Açık bağlantılarınızı tek bir yerden takip edin.")},
        {QStringLiteral("Dosya aktarımı"),
            QStringLiteral("Bağlı bilgisayarlar arasında dosyalarınızı güvenle taşıyın.")},
        {QStringLiteral("Kurulum ve erişim"),
            QStringLiteral("Gözetimsiz erişimi ve karşı bilgisayar kurulumunu yönetin.")},
        {QStringLiteral("Güvenlik ve kayıtlar"),
            QStringLiteral(
                "Erişim izinlerini belirleyin, cihaz kimliğini ve kayıtları inceleyin.")},
    };
    return descriptions;
}

PageFrameUi PageFrame::build(QMainWindow *window, const Hooks &hooks)
{
    PageFrameUi ui;
    auto *central = new QWidget;
    window->setCentralWidget(central);
    ui.main_layout = new QVBoxLayout(central);
    ui.main_layout->setContentsMargins(0, 0, 0, 0);
    ui.main_layout->setSpacing(0);
    auto *body_widget = new QWidget;
    auto *body_hbox = new QHBoxLayout(body_widget);
    body_hbox->setContentsMargins(0, 0, 0, 0);
    body_hbox->setSpacing(0);

    body_hbox->addWidget(_build_sidebar(window, ui, hooks));

    auto *stage = new QWidget;
    auto *stage_layout = new QVBoxLayout(stage);
    stage_layout->setContentsMargins(0, 0, 0, 0);
    stage_layout->setSpacing(0);
    stage_layout->addWidget(_build_header(ui));
    // The pages are built after the sidebar and the header, so a builder may use those.
    ui.main_stack = new QStackedWidget;
    for (int i = 0; i < NAV_ENTRIES_COUNT; ++i)
        ui.main_stack->addWidget(ui_components::scroll_content(hooks.build_page(i)));
    stage_layout->addWidget(ui.main_stack, 1);
    body_hbox->addWidget(stage, 1);
    ui.main_layout->addWidget(body_widget, 1);
    return ui;
}

QWidget *PageFrame::_build_sidebar(QMainWindow *window, PageFrameUi &ui, const Hooks &hooks)
{
    ui.sidebar = new QFrame;
    ui.sidebar->setObjectName(QStringLiteral("SidebarFrame"));
    auto *sb_vbox = new QVBoxLayout(ui.sidebar);
    sb_vbox->setContentsMargins(16, 24, 16, 18);
    sb_vbox->setSpacing(10);

    auto *brand_row = new QHBoxLayout;
    brand_row->addWidget(ui_components::make_label(QStringLiteral("Quorvel"),
        ui_components::StyleSheet(
            palette::qss("color: $accent; font-size: 26px; font-weight: 700;"))));
    brand_row->addStretch(1);
    brand_row->addWidget(ui_components::make_label(QStringLiteral("v") + APP_VERSION(),
        ui_components::StyleSheet(palette::qss(
            "background-color: $accent_soft; color: $accent; border: 1px solid $accent_line; "
            "border-radius: 6px; padding: 2px 8px; font-size: 11px; font-weight: 700;"))));
    sb_vbox->addLayout(brand_row);

    QLabel *sub_brand = ui_components::make_label(QStringLiteral("Uzak erişim çalışma alanınız"),
        ui_components::StyleSheet(palette::qss(
            "color: $text_muted; font-size: 12px; font-weight: 600; margin-bottom: 4px;")));
    sub_brand->setWordWrap(true);
    sb_vbox->addWidget(sub_brand);

    ui.lbl_relay_pill = ui_components::make_label(QStringLiteral("● Bağlanıyor…"),
        ui_components::StyleSheet(palette::qss(
            "background-color: $surface_subtle; color: $accent; border: 1px solid $line_strong; "
            "border-radius: 8px; padding: 6px 10px; font-size: 11.5px; font-weight: 700;")));
    // Relay details come from the network: never read as markup.
    ui.lbl_relay_pill->setTextFormat(Qt::PlainText);
    ui.lbl_relay_pill->setWordWrap(true);
    sb_vbox->addWidget(ui.lbl_relay_pill);
    hooks.show_relay_state(ui.lbl_relay_pill);

    sb_vbox->addSpacing(6);
    auto *heading = new QLabel(QStringLiteral("ÇALIŞMA ALANI"));
    heading->setObjectName(QStringLiteral("Eyebrow"));
    sb_vbox->addWidget(heading);
    _add_nav_buttons(window, sb_vbox, ui, hooks);
    sb_vbox->addStretch(1);

    ui.lbl_header_id = new QLabel(window);
    ui.lbl_header_id->hide();

    QScrollArea *nav_scroll = ui_components::scroll_content(ui.sidebar, true);
    nav_scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    nav_scroll->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
    return nav_scroll;
}

void PageFrame::_add_nav_buttons(
    QMainWindow *window, QVBoxLayout *column, PageFrameUi &ui, const Hooks &hooks)
{
    ui.nav_group = new QButtonGroup(window);
    ui.nav_group->setExclusive(true);
    for (int i = 0; i < NAV_ENTRIES_COUNT; ++i) {
        auto *btn = new QPushButton(QString::fromUtf8(NAV_ENTRIES[i].button));
        btn->setObjectName(QStringLiteral("NavBtn"));
        btn->setCheckable(true);
        btn->setIcon(ui_components::navigation_icon(i, i == 0));
        btn->setIconSize(QSize(20, 20));
        btn->setToolTip(QString::fromUtf8(NAV_ENTRIES[i].tooltip));
        btn->setChecked(i == 0);
        // The checked flag of the click is of no interest: the index decides.
        QObject::connect(btn, &QPushButton::clicked, window, [nav = hooks.nav_clicked, i] {
            nav(i);
        });
        ui.nav_group->addButton(btn, i);
        ui.nav_buttons.append(btn);
        column->addWidget(btn);
    }
}

QWidget *PageFrame::_build_header(PageFrameUi &ui)
{
    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("WorkspaceHeader"));
    auto *header_row = new QHBoxLayout(header);
    header_row->setContentsMargins(24, 20, 24, 20);
    header_row->setSpacing(16);
    auto *heading = new QVBoxLayout;
    heading->setSpacing(5);
    const PageDescription &first = page_descriptions().constFirst();
    ui.page_title = new QLabel(first.title);
    ui.page_title->setObjectName(QStringLiteral("PageTitle"));
    ui.page_title->setWordWrap(true);
    ui.page_caption = new QLabel(first.caption);
    ui.page_caption->setObjectName(QStringLiteral("PageCaption"));
    ui.page_caption->setWordWrap(true);
    heading->addWidget(ui.page_title);
    heading->addWidget(ui.page_caption);
    header_row->addLayout(heading, 1);
    ui.session_count_badge = new QLabel(QStringLiteral("0 aktif oturum"));
    ui.session_count_badge->setObjectName(QStringLiteral("StatusBadge"));
    header_row->addWidget(ui.session_count_badge, 0, Qt::AlignVCenter);
    return header;
}
