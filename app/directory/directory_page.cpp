#include "app/directory/directory_page.h"

#include <QBoxLayout>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "app/directory/directory_log.h"
#include "app/directory/quick_access_cards.h"
#include "app/directory/tcp_reachability_probe.h"
#include "app/foundation/palette.h"
#include "app/foundation/runtime_error_hook.h"
#include "app/panel/remote_session_widget.h"
#include "app/shell/app_hub.h"
#include "app/shell/lan_service.h"
#include "app/shell/table_columns.h"
#include "components/ui_components.h"

Q_LOGGING_CATEGORY(lc_directory, "qv.directory")

namespace {

/// A button's slot that ends at an error and leaves it to the handler-error log.
template <typename Body> void on_click(QPushButton *button, const char *where, Body body)
{
    RuntimeErrorHook::connect_guarded(button, button, &QPushButton::clicked, where, body);
}

} // namespace

DirectoryPage::DirectoryPage(AppHub &hub, QWidget *parent)
    : DirectoryPage(hub, Options(), parent)
{
}

DirectoryPage::DirectoryPage(AppHub &hub, Options options, QWidget *parent)
    : QWidget(parent)
    , m_hub(hub)
    , m_options(std::move(options))
{
    m_probe = m_options.make_probe ? m_options.make_probe(this) : new TcpReachabilityProbe(this);
    m_apply_answers.setSingleShot(true);
    m_apply_answers.setInterval(10);
    connect(&m_apply_answers, &QTimer::timeout, this, &DirectoryPage::_show_answers);
    connect(m_probe, &ReachabilityProbe::answered, this, &DirectoryPage::_on_probe_answered);
    connect(m_probe, &ReachabilityProbe::finished, this, &DirectoryPage::_on_probe_finished);
    _build_tab_contacts_list();
    _wire();
}

void DirectoryPage::_build_tab_contacts_list()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    auto *top_bar = new QFrame;
    top_bar->setObjectName(QStringLiteral("CardFrame"));
    auto *tb_vbox = new QVBoxLayout(top_bar);
    tb_vbox->setContentsMargins(14, 10, 14, 10);
    tb_vbox->setSpacing(8);

    auto *tb_row1 = new QHBoxLayout;
    tb_row1->setSpacing(10);
    m_ui.lbl_list_title = new QLabel(QStringLiteral("Kurumsal Cihaz ve Müşteri Rehberi (")
        + m_hub.identity().organization() + QStringLiteral(")"));
    m_ui.lbl_list_title->setTextFormat(Qt::PlainText);
    m_ui.lbl_list_title->setWordWrap(true);
    m_ui.lbl_list_title->setStyleSheet(
        palette::qss("color: $accent; font-size: 15px; font-weight: 700;"));
    tb_row1->addWidget(m_ui.lbl_list_title, 1);
    m_ui.btn_scan_lan = ui_components::make_button(QStringLiteral("LAN ve Durumları Yenile"),
        ui_components::Tooltip(
            QStringLiteral("Yerel ağdaki ve kayıtlı listedeki bilgisayarların çevrimiçi durumunu "
                           "kontrol et")));
    tb_row1->addWidget(m_ui.btn_scan_lan);
    m_ui.btn_export = ui_components::make_button(QStringLiteral("Rehberi Dışa Aktar"),
        ui_components::Tooltip(
            QStringLiteral("Kayıtlı cihaz ve müşteri listesini bir JSON yedek dosyasına yaz")));
    tb_row1->addWidget(m_ui.btn_export);

    auto *tb_row2 = new ui_components::FlowLayout;
    tb_row2->setContentsMargins(0, 0, 0, 0);
    m_ui.btn_add_dev = ui_components::make_button(QStringLiteral("Yeni Cihaz Ekle"),
        ui_components::Tooltip(
            QStringLiteral("Uzaktan bağlanılacak yeni bir makineyi isimlendirerek Cihaz ve Müşteri "
                           "Listenize ekleyin")),
        ui_components::ButtonLook::Primary);
    m_ui.btn_rename_dev = ui_components::make_button(QStringLiteral("Seçili Cihazı Düzenle"),
        ui_components::Tooltip(
            QStringLiteral("Seçili bilgisayara özel bir isim/takma ad verin veya grup/adres "
                           "bilgilerini düzenleyin")),
        ui_components::ButtonLook::Info);
    m_ui.btn_connect_sel =
        ui_components::make_button(QStringLiteral("▸ Seçili Makineye Bağlan (Parola Sor)"),
            ui_components::Tooltip(QStringLiteral(
                "Seçilen makinede oluşturduğunuz Gözetimsiz Erişim Parolasını sorarak "
                "şifreli bağlantı kurar")),
            ui_components::ButtonLook::Primary);
    m_ui.btn_del_sel = ui_components::make_button(QStringLiteral("Kaydı Sil"),
        ui_components::Tooltip(QStringLiteral("Seçili bilgisayarı listeden kaldır")),
        ui_components::ButtonLook::Danger);
    for (QPushButton *b :
        {m_ui.btn_add_dev, m_ui.btn_rename_dev, m_ui.btn_connect_sel, m_ui.btn_del_sel})
        tb_row2->addWidget(b);
    tb_vbox->addLayout(tb_row1);
    tb_vbox->addLayout(tb_row2);
    layout->addWidget(top_bar, 0);

    m_ui.tree_contacts = new QTreeWidget;
    m_ui.tree_contacts->setColumnCount(6);
    m_ui.tree_contacts->setHeaderLabels({QStringLiteral("Grup / Bilgisayar Adı"),
        QStringLiteral("Canlı Durum"), QStringLiteral("Cihaz ID"), QStringLiteral("IP : Port"),
        QStringLiteral("İşletim Sistemi"), QStringLiteral("Notlar / Açıklama")});
    size_table_columns(m_ui.tree_contacts, m_ui.tree_contacts->header());
    m_ui.tree_contacts->header()->setStretchLastSection(false);
    layout->addWidget(m_ui.tree_contacts, 1);
}

void DirectoryPage::_wire()
{
    on_click(m_ui.btn_scan_lan, "_refresh_contacts_tree", [this] {
        _refresh_contacts_tree();
    });
    on_click(m_ui.btn_export, "r17_export_user_data", [this] {
        r17_export_user_data();
    });
    on_click(m_ui.btn_add_dev, "_show_add_contact_dialog", [this] {
        _show_add_contact_dialog();
    });
    on_click(m_ui.btn_rename_dev, "_rename_selected_contact", [this] {
        _rename_selected_contact();
    });
    on_click(m_ui.btn_connect_sel, "_connect_selected_contact", [this] {
        _connect_selected_contact();
    });
    on_click(m_ui.btn_del_sel, "_delete_selected_contact", [this] {
        _delete_selected_contact();
    });
    RuntimeErrorHook::connect_guarded(this, m_ui.tree_contacts, &QTreeWidget::itemDoubleClicked,
        "_connect_selected_contact", [this] {
            _connect_selected_contact();
        });
}

void DirectoryPage::_refresh_contacts_tree()
{
    m_hub.lan_discovery().broadcast_now();
    ContactsTree::Sources sources;
    sources.vault = &m_hub.vault();
    sources.peers = m_hub.lan_discovery().get_active_peers();
    sources.own_id = m_hub.identity().device_id();
    sources.bound_port = m_hub.bound_port();
    // Answers of an earlier batch name rows that are gone; the batch number drops them.
    ++m_batch;
    m_answers.clear();
    m_pending = ContactsTree::fill(m_ui.tree_contacts, sources);
    QVector<ProbeTarget> targets;
    for (const ContactsTree::Pending &p : qAsConst(m_pending))
        targets.append(p.target);
    if (targets.isEmpty())
        emit online_states_known();
    else
        m_probe->probe(m_batch, targets);
    _rebuild_quick_access();
}

void DirectoryPage::_rebuild_quick_access()
{
    QBoxLayout *row = m_quick_access_row;
    if (!row)
        return;
    QuickAccessCards::Actions actions;
    actions.connect = [this](const QString &target) {
        emit quick_connect_requested(target);
    };
    actions.add_machine = [this] {
        _show_add_contact_dialog();
    };
    QuickAccessCards::rebuild(
        row, m_hub.vault().contacts(), m_hub.identity().device_id(), m_hub.bound_port(), actions);
    m_hub.apply_responsive_layout();
}

void DirectoryPage::_on_probe_answered(quint64 batch, int index, bool online)
{
    if (batch != m_batch || index < 0 || index >= m_pending.size())
        return;
    // Answers come in bursts (every refused port at once); they are shown together, so the
    // tree lays its columns out once per burst rather than once per row.
    m_answers.append({index, online});
    if (!m_apply_answers.isActive())
        m_apply_answers.start();
}

void DirectoryPage::_show_answers()
{
    if (m_answers.isEmpty())
        return;
    m_ui.tree_contacts->setUpdatesEnabled(false);
    for (const auto &a : qAsConst(m_answers)) {
        QTreeWidgetItem *item = m_pending.at(a.first).item;
        if (item->text(1) == ContactsTree::pending_text())
            item->setText(1, a.second ? ContactsTree::online_text() : ContactsTree::offline_text());
    }
    m_answers.clear();
    m_ui.tree_contacts->setUpdatesEnabled(true);
}

void DirectoryPage::_on_probe_finished(quint64 batch)
{
    if (batch != m_batch)
        return;
    // A probe that never answered a row leaves it offline rather than waiting forever.
    for (int i = 0; i < m_pending.size(); ++i) {
        if (m_pending.at(i).item->text(1) == ContactsTree::pending_text())
            m_answers.append({i, false});
    }
    _show_answers();
    m_apply_answers.stop();
    m_pending.clear();
    emit online_states_known();
}

void DirectoryPage::first_fill()
{
    _refresh_contacts_tree();
}

void DirectoryPage::on_session_added(RemoteSessionWidget *panel)
{
    connect(panel, &RemoteSessionWidget::peer_renamed_or_updated, this,
        [this](const QString &peer_device_id, const QString &new_name) {
            RuntimeErrorHook::guard(QStringLiteral("_on_peer_renamed_or_updated"), [&] {
                _on_peer_renamed_or_updated(peer_device_id, new_name);
            });
        });
}
