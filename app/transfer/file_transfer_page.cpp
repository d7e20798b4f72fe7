// Building page 3 and the choice of the session it works on.
#include "app/transfer/file_transfer_page.h"

#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/foundation/palette.h"
#include "app/panel/remote_session_widget.h"
#include "app/session/remote_client_worker.h"
#include "app/shell/app_hub.h"
#include "app/shell/table_columns.h"
#include "app/transfer/file_transfer_worker.h"
#include "components/crypto_protocol.h"
#include "components/ui_components.h"

namespace {

QString no_session_text()
{
    return QStringLiteral("Önce bir bilgisayara bağlanın.\nUzak klasörleriniz burada görünecek.");
}

} // namespace

FileTransferPage::FileTransferPage(AppHub &hub, QWidget *parent)
    : QWidget(parent)
    , m_hub(hub)
    , m_current_local_dir(QDir::homePath())
{
    _build_tab_file_transfer();
}

void FileTransferPage::_build_tab_file_transfer()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    layout->addWidget(_build_session_bar());
    auto *panes = new QHBoxLayout;
    panes->setSpacing(14);
    m_ui.file_panes_layout = panes;
    panes->addWidget(_build_local_card(), 1);
    panes->addWidget(_build_remote_card(), 1);
    layout->addLayout(panes, 1);
}

QFrame *FileTransferPage::_build_session_bar()
{
    auto *top_bar = new QFrame;
    top_bar->setObjectName(QStringLiteral("CardFrame"));
    auto *tb = new ui_components::FlowLayout(top_bar);
    tb->setContentsMargins(16, 16, 16, 16);
    auto *lbl_ft = new QLabel(QStringLiteral("Bağlı bilgisayar"));
    lbl_ft->setStyleSheet(palette::qss("color: $accent; font-weight: 700;"));
    tb->addWidget(lbl_ft);
    m_ui.cmb_file_session = new ui_components::ContentComboBox;
    m_ui.cmb_file_session->setToolTip(
        QStringLiteral("Dosya alışverişi yapılacak bağlı uzak bilgisayarı seçin"));
    connect(m_ui.cmb_file_session, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &FileTransferPage::_on_file_session_changed);
    tb->addWidget(m_ui.cmb_file_session);
    m_ui.btn_refresh_both = ui_components::make_button(QStringLiteral("Dizinleri Yenile"),
        ui_components::Tooltip(QStringLiteral("Yerel ve uzak klasör listelerini yenile")));
    connect(m_ui.btn_refresh_both, &QPushButton::clicked, this,
        &FileTransferPage::_refresh_both_file_panes);
    tb->addWidget(m_ui.btn_refresh_both);
    return top_bar;
}

QFrame *FileTransferPage::_build_local_card()
{
    auto *local_card = new QFrame;
    local_card->setObjectName(QStringLiteral("CardFrame"));
    auto *lv = new QVBoxLayout(local_card);
    lv->setContentsMargins(14, 14, 14, 14);
    lv->setSpacing(8);
    lv->addWidget(ui_components::make_label(QStringLiteral("Bu bilgisayar"),
        ui_components::StyleSheet(
            palette::qss("color: $info; font-size: 14px; font-weight: 700;"))));
    auto *loc_nav = new QHBoxLayout;
    m_ui.inp_local_path = new QLineEdit(m_current_local_dir);
    connect(m_ui.inp_local_path, &QLineEdit::returnPressed, this, [this] {
        _refresh_local_files(m_ui.inp_local_path->text());
    });
    loc_nav->addWidget(m_ui.inp_local_path, 1);
    m_ui.btn_loc_up = ui_components::make_button(QStringLiteral("Üst Klasör"),
        ui_components::Tooltip(QStringLiteral("Yerel diskte bir üst klasöre çık")));
    connect(m_ui.btn_loc_up, &QPushButton::clicked, this, &FileTransferPage::_local_dir_up);
    loc_nav->addWidget(m_ui.btn_loc_up);
    lv->addLayout(loc_nav);
    m_ui.tbl_local_files = _make_file_table();
    connect(m_ui.tbl_local_files, &QTableWidget::cellDoubleClicked, this,
        &FileTransferPage::_on_local_file_dblclick);
    lv->addWidget(m_ui.tbl_local_files, 1);
    // A folder that cannot be read says so here rather than looking empty.
    m_ui.local_files_error = new QLabel;
    m_ui.local_files_error->setTextFormat(Qt::PlainText);
    m_ui.local_files_error->setWordWrap(true);
    m_ui.local_files_error->setStyleSheet(palette::qss("color: $danger;"));
    m_ui.local_files_error->hide();
    lv->addWidget(m_ui.local_files_error);
    m_ui.btn_file_upload = ui_components::make_button(QStringLiteral("Seçili dosyayı gönder"),
        ui_components::Tooltip(QStringLiteral(
            "Seçilen yerel dosyayı SHA-256 doğrulamalı ve AES-256-GCM şifreli olarak "
            "karşı bilgisayara yükle")),
        ui_components::ButtonLook::Primary);
    connect(m_ui.btn_file_upload, &QPushButton::clicked, this,
        &FileTransferPage::_upload_selected_local_file);
    lv->addWidget(m_ui.btn_file_upload);
    return local_card;
}

QFrame *FileTransferPage::_build_remote_card()
{
    auto *remote_card = new QFrame;
    remote_card->setObjectName(QStringLiteral("CardFrame"));
    auto *rv = new QVBoxLayout(remote_card);
    rv->setContentsMargins(14, 14, 14, 14);
    rv->setSpacing(8);
    rv->addWidget(ui_components::make_label(QStringLiteral("Karşı bilgisayar"),
        ui_components::StyleSheet(
            palette::qss("color: $accent; font-size: 14px; font-weight: 700;"))));
    auto *rem_nav = new QHBoxLayout;
    m_ui.inp_remote_path = new QLineEdit;
    m_ui.inp_remote_path->setPlaceholderText(
        QStringLiteral("Bağlı oturum seçildiğinde uzak dizin yüklenir..."));
    connect(m_ui.inp_remote_path, &QLineEdit::returnPressed, this, [this] {
        _request_remote_dir_list(m_ui.inp_remote_path->text());
    });
    rem_nav->addWidget(m_ui.inp_remote_path, 1);
    m_ui.btn_rem_up = ui_components::make_button(QStringLiteral("Üst Klasör"),
        ui_components::Tooltip(QStringLiteral("Karşı bilgisayarda bir üst klasöre çık")));
    connect(m_ui.btn_rem_up, &QPushButton::clicked, this, &FileTransferPage::_remote_dir_up);
    rem_nav->addWidget(m_ui.btn_rem_up);
    rv->addLayout(rem_nav);
    m_ui.tbl_remote_files = _make_file_table();
    connect(m_ui.tbl_remote_files, &QTableWidget::cellDoubleClicked, this,
        &FileTransferPage::_on_remote_file_dblclick);
    rv->addWidget(m_ui.tbl_remote_files, 1);
    m_ui.remote_files_empty = new QLabel(no_session_text());
    m_ui.remote_files_empty->setAlignment(Qt::AlignCenter);
    m_ui.remote_files_empty->setWordWrap(true);
    m_ui.remote_files_empty->setStyleSheet(palette::qss("color: $text_muted; padding: 24px;"));
    rv->addWidget(m_ui.remote_files_empty, 1);
    auto *rem_btns = new ui_components::FlowLayout;
    rem_btns->setContentsMargins(0, 0, 0, 0);
    m_ui.btn_file_download = ui_components::make_button(QStringLiteral("Seçili dosyayı indir"),
        ui_components::Tooltip(QStringLiteral(
            "Karşı bilgisayarda seçilen dosyayı yerel klasöre şifreli olarak indir")),
        ui_components::ButtonLook::Info);
    connect(m_ui.btn_file_download, &QPushButton::clicked, this,
        &FileTransferPage::_download_selected_remote_file);
    rem_btns->addWidget(m_ui.btn_file_download);
    m_ui.btn_remote_mkdir = ui_components::make_button(QStringLiteral("Yeni Klasör"),
        ui_components::Tooltip(QStringLiteral("Karşı bilgisayarda yeni klasör oluştur")));
    connect(m_ui.btn_remote_mkdir, &QPushButton::clicked, this, &FileTransferPage::_mkdir_remote);
    rem_btns->addWidget(m_ui.btn_remote_mkdir);
    rv->addLayout(rem_btns);
    return remote_card;
}

QTableWidget *FileTransferPage::_make_file_table()
{
    auto *table = new QTableWidget(0, 3);
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Dosya / Klasör Adı"), QStringLiteral("Tür"), QStringLiteral("Boyut")});
    size_table_columns(table, table->horizontalHeader());
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->setShowGrid(false);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(40);
    return table;
}

void FileTransferPage::on_session_added(RemoteSessionWidget *panel)
{
    m_remote.insert(panel, RemoteState{});
    connect(panel, &RemoteSessionWidget::open_file_transfer_requested, this,
        &FileTransferPage::_switch_to_file_transfer_for_session);
    // Queued from the session's receive thread; a reply that arrives after the panel has gone
    // finds a null guard.
    QPointer<RemoteSessionWidget> guard(panel);
    connect(
        panel->worker(), &RemoteClientWorker::file_resp_ready, this,
        [this, guard](const QJsonObject &resp) {
            if (guard)
                _on_remote_file_response(resp, guard);
        },
        Qt::QueuedConnection);
}

void FileTransferPage::before_session_removed(RemoteSessionWidget *panel)
{
    _cancel_file_transfer(panel);
    // Forgotten now, not when the panel is deleted: nothing of the closed session can be
    // mistaken for a session that a later panel at the same address opens.
    m_file_transfers.remove(panel);
    m_remote.remove(panel);
    if (m_shown_session == panel)
        m_shown_session = nullptr;
}

bool FileTransferPage::_is_open(const RemoteSessionWidget *session) const
{
    return session && m_hub.client_sessions().contains(const_cast<RemoteSessionWidget *>(session));
}

bool FileTransferPage::_has_file_rights(const RemoteSessionWidget *session) const
{
    if (!_is_open(session))
        return false;
    const QString mode = session->channel()->session_mode();
    return mode == QLatin1String("full") || mode == QLatin1String("file_only");
}

RemoteSessionWidget *FileTransferPage::_active_file_session() const
{
    const int index = m_ui.cmb_file_session->currentIndex();
    if (index < 0)
        return nullptr;
    auto *session =
        static_cast<RemoteSessionWidget *>(m_ui.cmb_file_session->itemData(index).value<void *>());
    return _is_open(session) ? session : nullptr;
}

QString FileTransferPage::current_remote_dir() const
{
    return m_remote.value(_active_file_session()).dir;
}

void FileTransferPage::_refresh_file_session_combo()
{
    RemoteSessionWidget *previous = _active_file_session();
    ui_components::ContentComboBox *combo = m_ui.cmb_file_session;
    combo->blockSignals(true);
    combo->clear();
    int idx = 1;
    for (RemoteSessionWidget *s : m_hub.client_sessions()) {
        const crypto_protocol::ChannelPtr &ch = s->channel();
        combo->addItem(QStringLiteral("◆ Oturum #%1: ").arg(idx++) + ch->peer_name()
                + QStringLiteral(" (") + crypto_protocol::format_device_id(ch->peer_device_id())
                + QLatin1Char(')'),
            QVariant::fromValue(static_cast<void *>(s)));
    }
    // With a placeholder text set, a refilled combo box chooses nothing by itself. The one
    // chosen before stays chosen while it is open, else the first; the change handler then
    // runs once.
    const int kept = combo->findData(QVariant::fromValue(static_cast<void *>(previous)));
    combo->setCurrentIndex(previous && kept >= 0 ? kept : (combo->count() > 0 ? 0 : -1));
    combo->blockSignals(false);
    _on_file_session_changed();
}

void FileTransferPage::_on_file_session_changed()
{
    RemoteSessionWidget *session = _active_file_session();
    const bool enabled = _has_file_rights(session);
    m_ui.cmb_file_session->setPlaceholderText(QStringLiteral("Açık bağlantı yok"));
    for (QWidget *w : {static_cast<QWidget *>(m_ui.btn_file_upload),
             static_cast<QWidget *>(m_ui.btn_file_download),
             static_cast<QWidget *>(m_ui.btn_remote_mkdir),
             static_cast<QWidget *>(m_ui.inp_remote_path)})
        w->setEnabled(enabled);
    m_ui.tbl_remote_files->setVisible(enabled);
    m_ui.remote_files_empty->setVisible(!enabled);
    m_ui.remote_files_empty->setText(
        session ? QStringLiteral("Bu oturumda dosya aktarım izni yok.") : no_session_text());
    if (!enabled || session != m_shown_session) {
        // Another session's files never stay on show: the table waits for this one's listing.
        m_ui.tbl_remote_files->setRowCount(0);
        m_ui.inp_remote_path->setText(enabled ? m_remote.value(session).dir : QString());
    }
    m_shown_session = enabled ? session : nullptr;
    if (enabled)
        _request_remote_dir_list();
}

void FileTransferPage::_switch_to_file_transfer_for_session(RemoteSessionWidget *session_widget)
{
    _refresh_file_session_combo();
    const int at =
        m_ui.cmb_file_session->findData(QVariant::fromValue(static_cast<void *>(session_widget)));
    if (at >= 0 && at != m_ui.cmb_file_session->currentIndex())
        m_ui.cmb_file_session->setCurrentIndex(at); // lists that session's folder
    m_hub.show_page(PAGE_FILES);
}

void FileTransferPage::_refresh_both_file_panes()
{
    _refresh_local_files(m_ui.inp_local_path->text());
    _request_remote_dir_list(m_ui.inp_remote_path->text());
}
