#include "app/security/setup_page.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/foundation/app_constants.h"
#include "app/foundation/palette.h"
#include "app/foundation/runtime_error_hook.h"
#include "app/security/component_agent_tools.h"
#include "app/security/package_form.h"
#include "app/security/web_console_control.h"
#include "app/shell/app_hub.h"
#include "app/shell/relay_service.h"
#include "components/crypto_protocol.h"
#include "components/network_engine.h"
#include "components/ui_components.h"

namespace {

const char AUTOSTART_PREFIX[] = "● Sistem Başlangıç (Autostart) Durumu: ";

// Both cards of the row: the same frame, margins and title style, in their own colour.
QFrame *make_titled_card(QVBoxLayout **layout, const QString &title, const char *color)
{
    QFrame *card =
        ui_components::make_card(ui_components::CardLook::Card, QMargins(20, 18, 20, 18), layout);
    (*layout)->setSpacing(12);
    (*layout)->addWidget(ui_components::make_label(title,
        ui_components::StyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: 700;")
                                      .arg(QLatin1String(color))),
        ui_components::WordWrap | ui_components::PlainText));
    return card;
}

// Paths and component texts go into the boxes as they are, never read as markup.
void show_box(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QPointer<QMessageBox> box = new QMessageBox(icon, title, QString(), QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->exec();
    delete box.data();
}

} // namespace

SetupPage::SetupPage(AppHub &hub, QWidget *parent, std::unique_ptr<AgentTools> tools)
    : QWidget(parent)
    , m_hub(hub)
    , m_tools(tools ? std::move(tools) : std::make_unique<ComponentAgentTools>())
{
    _build_tab_agent_builder();
}

SetupPage::~SetupPage() = default;

QVector<QBoxLayout *> SetupPage::responsive_rows() const
{
    return {m_ui.setup_cards_layout};
}

void SetupPage::_build_tab_agent_builder()
{
    m_ui.setup_cards_layout = new QHBoxLayout(this);
    m_ui.setup_cards_layout->setContentsMargins(24, 24, 24, 24);
    m_ui.setup_cards_layout->setSpacing(16);
    m_ui.setup_cards_layout->addWidget(_build_package_card(), 1);
    m_ui.setup_cards_layout->addWidget(_build_service_card(), 1);
}

QFrame *SetupPage::_build_package_card()
{
    QVBoxLayout *bv = nullptr;
    QFrame *builder_card = make_titled_card(
        &bv, QStringLiteral("Karşı bilgisayar için kurulum paketi"), palette::ACCENT);
    bv->addWidget(
        ui_components::make_label(QStringLiteral("Karşı bilgisayarın kurulum paketini hazırlayın. "
                                                 "Kullanıcı oturumunda otomatik başlangıç ve "
                                                 "gözetimsiz erişimi ayrıca yapılandırın."),
            ui_components::StyleSheet(palette::qss("color: $text_secondary;")),
            ui_components::WordWrap | ui_components::PlainText));

    auto *b_form = new QFormLayout;
    b_form->setSpacing(10);
    b_form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    const crypto_protocol::DeviceIdentity &identity = m_hub.identity();
    m_ui.inp_pkg_org = new QLineEdit(identity.organization());
    m_ui.inp_pkg_org->setToolTip(QStringLiteral("Karşı taraf ajanında görünecek kurum/grup adı"));
    b_form->addRow(QStringLiteral("Kurum / Grup Adı:"), m_ui.inp_pkg_org);
    m_ui.inp_pkg_pwd = new QLineEdit;
    m_ui.inp_pkg_pwd->setEchoMode(QLineEdit::Password);
    m_ui.inp_pkg_pwd->setPlaceholderText(
        QStringLiteral("Boş bırakılırsa gözetimsiz parola karşı makinede oluşturulur"));
    m_ui.inp_pkg_pwd->setToolTip(
        QStringLiteral("Boş bırakırsanız karşı makinede kurulum sonrası veya uzak oturum "
                       "içinden gözetimsiz parola oluşturabilirsiniz."));
    b_form->addRow(QStringLiteral("Başlangıç Parolası:"), m_ui.inp_pkg_pwd);

    // Never shown: they carry the relay address and listen port of this moment to the builder.
    m_ui.inp_pkg_relay = new QLineEdit(
        identity.relay_host() + QLatin1Char(':') + QString::number(identity.relay_port()), this);
    m_ui.inp_pkg_relay->setToolTip(
        QStringLiteral("Karşı bilgisayarın ID kaydı yapacağı Röle/Merkez Sunucu IP:Port adresi"));
    m_ui.inp_pkg_relay->hide();
    m_ui.inp_pkg_port = new QLineEdit(QString::number(m_hub.bound_port()), this);
    m_ui.inp_pkg_port->hide();

    m_ui.chk_pkg_lock_key = new QCheckBox(QStringLiteral("Yalnızca bu bilgisayara izin ver"));
    m_ui.chk_pkg_lock_key->setChecked(false);
    m_ui.chk_pkg_lock_key->setToolTip(
        QStringLiteral("İşaretlenirse parolayı bilse bile yalnızca sizin Ed25519 özel "
                       "anahtarınıza sahip bu bilgisayar bağlanabilir!"));
    b_form->addRow(QStringLiteral("Anahtar Kilidi:"), m_ui.chk_pkg_lock_key);
    bv->addLayout(b_form);

    m_ui.btn_build_pkg = ui_components::make_button(QStringLiteral("Kurulum paketini oluştur"),
        ui_components::Tooltip(
            QStringLiteral("Windows (.bat), Linux (.sh) ve macOS (.command) kurucularını içeren "
                           "hazır ZIP paketini üret")),
        ui_components::ButtonLook::Primary);
    connect(m_ui.btn_build_pkg, &QPushButton::clicked, this,
        &SetupPage::_generate_remote_agent_package);
    bv->addWidget(m_ui.btn_build_pkg);
    m_ui.txt_pkg_result = new QTextEdit;
    m_ui.txt_pkg_result->setReadOnly(true);
    m_ui.txt_pkg_result->setAcceptRichText(false);
    m_ui.txt_pkg_result->setPlaceholderText(QStringLiteral(
        "Oluşturulan karşı taraf kurulum paketinin dosya yolu ve özeti burada gösterilir..."));
    bv->addWidget(m_ui.txt_pkg_result, 1);
    return builder_card;
}

QFrame *SetupPage::_build_service_card()
{
    QVBoxLayout *sv = nullptr;
    QFrame *service_card = make_titled_card(
        &sv, QStringLiteral("Bu Bilgisayarda Otomatik Başlangıç Servisi"), palette::INFO);
    m_ui.lbl_autostart_status = ui_components::make_label(QString(),
        ui_components::StyleSheet(palette::qss(
            "background-color: $accent_soft; color: $accent; border: 1px solid $accent_line; "
            "border-radius: 6px; padding: 10px; font-weight: 700;")),
        ui_components::WordWrap | ui_components::PlainText);
    _set_autostart_status(m_tools->check_local_autostart_status().second);
    sv->addWidget(m_ui.lbl_autostart_status);
    m_ui.btn_inst_srv =
        ui_components::make_button(QStringLiteral("✔ Sürekli Erişim Başlangıç Servisini Kur"),
            ui_components::Tooltip(QStringLiteral(
                "Bilgisayar yeniden başladığında Quorvel ajanının otomatik çalışmasını "
                "sağlar")),
            ui_components::ButtonLook::Primary);
    connect(
        m_ui.btn_inst_srv, &QPushButton::clicked, this, &SetupPage::_install_local_service_clicked);
    sv->addWidget(m_ui.btn_inst_srv);
    m_ui.btn_uninst_srv = ui_components::make_button(QStringLiteral("Başlangıç Servisini Kaldır"),
        ui_components::Tooltip(QStringLiteral("Otomatik başlangıç servisini devre dışı bırakır")),
        ui_components::ButtonLook::Danger);
    connect(m_ui.btn_uninst_srv, &QPushButton::clicked, this,
        &SetupPage::_uninstall_local_service_clicked);
    sv->addWidget(m_ui.btn_uninst_srv);
    _build_web_console_card();
    sv->addStretch(1);
    return service_card;
}

QFrame *SetupPage::_build_web_console_card()
{
    QVBoxLayout *wv = nullptr;
    // Parented to the page but in no layout, and hidden: the console cannot be switched on
    // from here, while its controls live as long as the window.
    m_ui.web_box =
        ui_components::make_card(ui_components::CardLook::Accent, QMargins(14, 12, 14, 12), &wv);
    m_ui.web_box->setParent(this);
    const QString port = QString::number(m_hub.web_port());
    const QString web_url = QStringLiteral("http://127.0.0.1:") + port;
    wv->addWidget(ui_components::make_label(QStringLiteral("★ HTML5 Web Konsolu (İsteğe Bağlı)"),
        ui_components::StyleSheet(
            palette::qss("color: $accent; font-weight: 700; font-size: 14px;")),
        ui_components::WordWrap | ui_components::PlainText));
    m_ui.lbl_web_status = ui_components::make_label(
        QStringLiteral("Güvenlik gereği yerel HTML5 Web Konsolu varsayılan olarak kapalıdır.\n"
                       "Aşağıdaki kutucuğu işaretleyerek ")
            + web_url
            + QStringLiteral(" adresinde 256-bit oturum jetonlu Web Konsolunu "
                             "açabilirsiniz."),
        ui_components::StyleSheet(palette::qss("color: $accent_dark;")),
        ui_components::WordWrap | ui_components::PlainText);
    wv->addWidget(m_ui.lbl_web_status);
    m_ui.chk_enable_web_gateway =
        new QCheckBox(QStringLiteral("Yerel HTML5 Web Konsolunu Etkinleştir (127.0.0.1:") + port
            + QLatin1Char(')'));
    m_ui.chk_enable_web_gateway->setChecked(false);
    m_ui.chk_enable_web_gateway->setToolTip(
        QStringLiteral("İşaretlendiğinde 127.0.0.1 üzerinde parola + 256-bit token korumalı "
                       "HTML5 Web Konsolunu başlatır"));
    wv->addWidget(m_ui.chk_enable_web_gateway);
    m_ui.btn_open_web =
        ui_components::make_button(QStringLiteral("▸ HTML5 Web Konsolunu Tarayıcıda Aç"),
            ui_components::Tooltip(QStringLiteral(
                "Tarayıcı tabanlı uzak masaüstü konsolunu açar (kapalıysa önce otomatik "
                "etkinleştirir)")),
            ui_components::ButtonLook::Info);
    wv->addWidget(m_ui.btn_open_web);
    // The control connects the box only after it is unticked, so building never switches.
    m_web_console = new WebConsoleControl(
        m_hub, {m_ui.chk_enable_web_gateway, m_ui.lbl_web_status, m_ui.btn_open_web}, this);
    m_ui.web_box->hide();
    return m_ui.web_box;
}

void SetupPage::_set_autostart_status(const QString &status_text)
{
    m_ui.lbl_autostart_status->setText(QString::fromUtf8(AUTOSTART_PREFIX) + status_text);
}

void SetupPage::_install_local_service_clicked()
{
    _run_service_action(true);
}

void SetupPage::_uninstall_local_service_clicked()
{
    _run_service_action(false);
}

void SetupPage::_run_service_action(bool install)
{
    const auto [ok, msg] = install ? m_tools->install_local_autostart_service()
                                   : m_tools->uninstall_local_autostart_service();
    // The status line shows the fresh state while the box is up.
    _set_autostart_status(m_tools->check_local_autostart_status().second);
    const QString title = !ok ? QStringLiteral("Servis Hatası")
        : install             ? QStringLiteral("Servis Kuruldu")
                              : QStringLiteral("Servis Kaldırıldı");
    show_box(
        m_hub.dialog_parent(), ok ? QMessageBox::Information : QMessageBox::Warning, title, msg);
}

void SetupPage::_generate_remote_agent_package()
{
    RuntimeErrorHook::guard(QStringLiteral("SetupPage::_generate_remote_agent_package"), [this] {
        _generate_package_unguarded();
    });
}

void SetupPage::_generate_package_unguarded()
{
    const QString pwd = m_ui.inp_pkg_pwd->text().trimmed();
    // Counted in code points, as the identity counts an unattended password.
    if (!pwd.isEmpty() && pwd.toUcs4().size() < crypto_protocol::MIN_UNATTENDED_PASSWORD_LEN) {
        show_box(m_hub.dialog_parent(), QMessageBox::Warning, QStringLiteral("Güvenlik Uyarısı"),
            QStringLiteral("Başlangıç parolası girilecekse en az %1 karakter olmalıdır!")
                .arg(crypto_protocol::MIN_UNATTENDED_PASSWORD_LEN));
        return;
    }
    r17_remote_agent::AgentBundleRequest request;
    std::tie(request.relay_host, request.relay_port) =
        package_form::split_relay(m_ui.inp_pkg_relay->text(), m_hub.relay_server().port());
    request.output_dir = QDir(BASE_DIR()).filePath(QStringLiteral("agent_packages"));
    request.unattended_password = pwd;
    const QString org = m_ui.inp_pkg_org->text().trimmed();
    request.organization =
        org.isEmpty() ? QString::fromUtf8(package_form::DEFAULT_PACKAGE_ORGANIZATION) : org;
    request.listen_port = package_form::port_or(m_ui.inp_pkg_port->text(), m_hub.bound_port());
    request.controller_pubkey_b64 = m_hub.identity().public_key_b64();
    request.restrict_to_controller_key = m_ui.chk_pkg_lock_key->isChecked();

    const r17_remote_agent::AgentBundleResult res = m_tools->build_remote_agent_bundle(request);
    if (!res.ok) {
        const QString error =
            res.error.isEmpty() ? QStringLiteral("Kurulum paketi oluşturulamadı.") : res.error;
        m_ui.txt_pkg_result->setPlainText(error);
        show_box(m_hub.dialog_parent(), QMessageBox::Warning,
            QStringLiteral("Paket Oluşturulamadı"), error);
        return;
    }
    m_ui.txt_pkg_result->setPlainText(
        package_form::summary(res, m_ui.chk_pkg_lock_key->isChecked()));
    m_hub.audit().record(QStringLiteral("PACKAGE"),
        QStringLiteral("Karşı Taraf Ajan Paketi Üretildi"), res.zip_path);
}
