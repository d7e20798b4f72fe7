#include "app/security/security_audit_page.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/foundation/palette.h"
#include "app/shell/app_hub.h"
#include "app/shell/host_access_choice.h"
#include "app/shell/host_service.h"
#include "components/network_engine.h"
#include "components/ui_components.h"

namespace {

constexpr int AUDIT_LINES = 120;

} // namespace

SecurityAuditPage::SecurityAuditPage(AppHub &hub, QWidget *parent)
    : QWidget(parent)
    , m_hub(hub)
{
    _build_tab_security_audit();
}

void SecurityAuditPage::_build_tab_security_audit()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(12);
    layout->addWidget(_build_policy_card(), 0);
    layout->addWidget(_build_audit_card(), 1);
    // The initial states are set above, so building the page writes no audit record.
    _wire_policy_widgets();
    connect(
        m_ui.btn_ref_audit, &QPushButton::clicked, this, &SecurityAuditPage::_refresh_audit_table);
}

QFrame *SecurityAuditPage::_build_policy_card()
{
    auto *top_card = new QFrame;
    top_card->setObjectName(QStringLiteral("CardFrame"));
    auto *tv = new QGridLayout(top_card);
    tv->setContentsMargins(16, 14, 16, 14);
    tv->setSpacing(10);

    auto *lbl_sec = new QLabel(QStringLiteral("Gelen Bağlantı İzinleri ve Güvenlik Ayarları"));
    lbl_sec->setWordWrap(true);
    lbl_sec->setStyleSheet(palette::qss("color: $accent; font-weight: 700; font-size: 14px;"));
    tv->addWidget(lbl_sec, 0, 0, 1, 3);

    auto *access_field = new QWidget;
    auto *access_layout = new QVBoxLayout(access_field);
    access_layout->setContentsMargins(0, 0, 0, 0);
    access_layout->setSpacing(10);
    auto *lbl_host_mode = new QLabel(QStringLiteral("Gelen Bağlantı Maksimum Yetki Modu:"));
    lbl_host_mode->setWordWrap(true);
    access_layout->addWidget(lbl_host_mode);
    m_ui.cmb_host_allowed_mode = new ui_components::ContentComboBox;
    m_ui.cmb_host_allowed_mode->addItem(
        QStringLiteral("◆ Tam Kontrol (Görüntü + Fare/Klavye + Dosya Transferi)"),
        QStringLiteral("full"));
    m_ui.cmb_host_allowed_mode->addItem(
        QStringLiteral("● Sadece Ekran İzleme (Fare/Klavye ve Dosya Transferi Kapalı)"),
        QStringLiteral("view"));
    m_ui.cmb_host_allowed_mode->addItem(
        QStringLiteral("Yalnız Dosya Aktarımı (Ekran ve Girdi Kapalı)"),
        QStringLiteral("file_only"));
    m_ui.cmb_host_allowed_mode->setToolTip(
        QStringLiteral("Bu bilgisayara bağlanan uzak kullanıcılara verilecek en yüksek yetki "
                       "seviyesini belirler"));
    m_ui.cmb_host_allowed_mode->setCurrentIndex(0);
    access_layout->addWidget(m_ui.cmb_host_allowed_mode);
    tv->addWidget(access_field, 1, 0, 1, 3);

    m_ui.chk_require_approval = ui_components::make_check_box(
        QStringLiteral("Geçici parola bağlantılarında kullanıcı onayı iste"),
        ui_components::Tooltip(
            QStringLiteral("İşaretlenirse geçici oturum parolasıyla bağlanan kişiler için ekranda "
                           "onay penceresi açılır")));
    m_ui.chk_allow_remote_shell =
        ui_components::make_check_box(QStringLiteral("Uzaktan komut çalıştırmaya izin ver"),
            ui_components::Tooltip(QStringLiteral(
                "Güvenlik gereği varsayılan kapalıdır. İşaretlenirse bağlı yönetici uzaktan "
                "kabuk komutu çalıştırabilir.")));
    m_ui.chk_allow_unattended_setup = ui_components::make_check_box(
        QStringLiteral("Yöneticinin kalıcı erişim ayarlarını değiştirmesine izin ver"),
        ui_components::Tooltip(QStringLiteral(
            "Varsayılan kapalıdır; yalnız tam kontrol oturumlarına ayrıca izin verir")));
    auto *policy_row = new QVBoxLayout;
    policy_row->setSpacing(12);
    policy_row->addWidget(m_ui.chk_require_approval);
    policy_row->addWidget(m_ui.chk_allow_remote_shell);
    tv->addLayout(policy_row, 2, 0, 1, 3);
    tv->addWidget(m_ui.chk_allow_unattended_setup, 3, 0, 1, 3);

    // Made once: a later change of the host server's root is not shown.
    m_ui.transfer_root =
        new QLabel(QStringLiteral("Uzak dosya aktarımı yalnız bu klasörde yapılır: ")
            + m_hub.host_server().file_root());
    m_ui.transfer_root->setWordWrap(true);
    m_ui.transfer_root->setTextFormat(Qt::PlainText);
    tv->addWidget(m_ui.transfer_root, 4, 0, 1, 3);
    return top_card;
}

QFrame *SecurityAuditPage::_build_audit_card()
{
    auto *audit_card = new QFrame;
    audit_card->setObjectName(QStringLiteral("CardFrame"));
    auto *av = new QVBoxLayout(audit_card);
    av->setContentsMargins(16, 14, 16, 14);
    av->setSpacing(10);
    auto *hdr_row = new ui_components::FlowLayout;
    hdr_row->setContentsMargins(0, 0, 0, 0);
    auto *lbl_aud = new QLabel(QStringLiteral("Bağlantı Geçmişi ve Kayıtlar"));
    lbl_aud->setStyleSheet(palette::qss("color: $info; font-size: 15px; font-weight: 700;"));
    hdr_row->addWidget(lbl_aud);
    m_ui.btn_ref_audit = new QPushButton(QStringLiteral("Kayıtları Yenile"));
    m_ui.btn_ref_audit->setToolTip(QStringLiteral("Güvenlik günlüklerini yenile"));
    hdr_row->addWidget(m_ui.btn_ref_audit);
    av->addLayout(hdr_row);
    m_ui.txt_audit_log = new QTextEdit;
    m_ui.txt_audit_log->setReadOnly(true);
    m_ui.txt_audit_log->setAcceptRichText(false);
    m_ui.txt_audit_log->setStyleSheet(
        QStringLiteral("font-family: 'Roboto Mono', monospace; font-size: 12px;"));
    av->addWidget(m_ui.txt_audit_log, 1);
    return audit_card;
}

void SecurityAuditPage::_wire_policy_widgets()
{
    connect(m_ui.cmb_host_allowed_mode, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &SecurityAuditPage::_on_policy_widget_changed);
    for (QCheckBox *box :
        {m_ui.chk_require_approval, m_ui.chk_allow_remote_shell, m_ui.chk_allow_unattended_setup})
        connect(box, &QCheckBox::toggled, this, &SecurityAuditPage::_on_policy_widget_changed);
}

void SecurityAuditPage::_on_policy_widget_changed()
{
    HostAccessChoice choice;
    choice.mode = m_ui.cmb_host_allowed_mode->currentData().toString();
    choice.require_approval = m_ui.chk_require_approval->isChecked();
    choice.allow_remote_shell = m_ui.chk_allow_remote_shell->isChecked();
    choice.allow_unattended_setup = m_ui.chk_allow_unattended_setup->isChecked();
    emit host_security_policy_changed(choice);
}

void SecurityAuditPage::_refresh_audit_table()
{
    QStringList lines;
    for (const QJsonObject &entry : m_hub.audit().read_recent(AUDIT_LINES)) {
        const QJsonValue raw = entry.value(QStringLiteral("raw"));
        // A record without its text ends the refresh; the view keeps what it showed.
        if (!raw.isString()) {
            qWarning("audit record without its text; the audit view was not refreshed");
            return;
        }
        lines << raw.toString();
    }
    m_ui.txt_audit_log->setPlainText(lines.isEmpty() ? QStringLiteral("Henüz denetim kaydı yok.")
                                                     : lines.join(QLatin1Char('\n')));
}
