// The side drawer's build: its toolbar switch and its three tabs.
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/foundation/palette.h"
#include "app/panel/session_drawer.h"
#include "components/ui_components.h"

namespace {

const QString GREEN_TITLE = palette::qss("color: $accent; font-weight: 700; font-size: 13px;");
const QString BLUE_TITLE = palette::qss("color: $info; font-weight: 700; font-size: 13px;");

QTextEdit *make_read_only_view(const QString &placeholder)
{
    auto *view = new QTextEdit;
    view->setReadOnly(true);
    view->setPlaceholderText(placeholder);
    return view;
}

QLineEdit *make_input(const QString &placeholder, const QString &tooltip)
{
    auto *input = new QLineEdit;
    input->setPlaceholderText(placeholder);
    input->setToolTip(tooltip);
    return input;
}

QVBoxLayout *page_layout(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    return layout;
}

QHBoxLayout *input_row(QLineEdit *input, QPushButton *button)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(input, 1);
    row->addWidget(button);
    return row;
}

} // namespace

SessionDrawer::SessionDrawer(
    crypto_protocol::ChannelPtr channel, const QString &local_name, QWidget *parent)
    : QFrame(parent)
    , m_channel(std::move(channel))
    , m_local_name(local_name)
{
    _build_toggle();
    m_ui.side_drawer = this;
    setObjectName(QStringLiteral("CardFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    m_ui.drawer_tabs = new QTabWidget;
    m_ui.drawer_tabs->setElideMode(Qt::ElideNone);
    m_ui.drawer_tabs->setUsesScrollButtons(false);
    layout->addWidget(m_ui.drawer_tabs, 1);

    m_ui.drawer_tabs->addTab(
        ui_components::scroll_content(_build_chat_page(), true), QStringLiteral("Sohbet"));
    m_ui.drawer_tabs->addTab(
        ui_components::scroll_content(_build_system_page(), true), QStringLiteral("Sistem"));
    m_ui.drawer_tabs->addTab(ui_components::scroll_content(_build_unattended_page(), true),
        QStringLiteral("Sabit Erişim"));
}

void SessionDrawer::_build_toggle()
{
    m_ui.btn_toggle_drawer = ui_components::make_button(QStringLiteral("Yan Panel"),
        ui_components::Tooltip(QStringLiteral(
            "Sağdaki sohbet, sistem bilgisi ve sabit parola panelini göster veya gizle")));
    // Owned here until the panel puts it into its toolbar.
    m_ui.btn_toggle_drawer->setParent(this);
    m_ui.btn_toggle_drawer->setCheckable(true);
    m_ui.btn_toggle_drawer->setChecked(true);
    connect(m_ui.btn_toggle_drawer, &QPushButton::toggled, this,
        &SessionDrawer::_on_toggle_side_drawer);
}

QWidget *SessionDrawer::_build_chat_page()
{
    auto *page = new QWidget;
    QVBoxLayout *layout = page_layout(page);
    layout->addWidget(ui_components::make_label(QStringLiteral("Karşı Bilgisayar İle Canlı Sohbet"),
        ui_components::StyleSheet(GREEN_TITLE), ui_components::WordWrap));

    m_ui.txt_chat_history =
        make_read_only_view(QStringLiteral("Uçtan uca şifreli sohbet mesajları burada görünür..."));
    layout->addWidget(m_ui.txt_chat_history, 1);

    m_ui.inp_chat_msg = make_input(QStringLiteral("Mesajınızı yazın..."),
        QStringLiteral("Karşı bilgisayara anlık şifreli mesaj gönderin"));
    connect(m_ui.inp_chat_msg, &QLineEdit::returnPressed, this, &SessionDrawer::_send_chat_message);
    m_ui.btn_chat_send = ui_components::make_button(QStringLiteral("Gönder"),
        ui_components::Tooltip(QStringLiteral("Sohbet mesajını gönder")),
        ui_components::ButtonLook::Info);
    connect(m_ui.btn_chat_send, &QPushButton::clicked, this, &SessionDrawer::_send_chat_message);
    layout->addLayout(input_row(m_ui.inp_chat_msg, m_ui.btn_chat_send));
    return page;
}

QWidget *SessionDrawer::_build_system_page()
{
    auto *page = new QWidget;
    QVBoxLayout *layout = page_layout(page);
    layout->addWidget(ui_components::make_label(QStringLiteral("Karşı Sistem Canlı Durumu"),
        ui_components::StyleSheet(BLUE_TITLE), ui_components::WordWrap));

    // The peer's host name, user and OS land here: plain text, never markup.
    m_ui.lbl_telemetry =
        ui_components::make_label(QStringLiteral("Karşı sistem bilgileri alınıyor..."),
            ui_components::StyleSheet(
                palette::qss("background-color: $surface_subtle; border: 1px solid $line; "
                             "border-radius: 8px; padding: 10px; font-size: 12px;")),
            ui_components::WordWrap);
    m_ui.lbl_telemetry->setTextFormat(Qt::PlainText);
    layout->addWidget(m_ui.lbl_telemetry);

    layout->addWidget(ui_components::make_label(QStringLiteral("Uzaktan Komut Çalıştır (Terminal)"),
        ui_components::StyleSheet(GREEN_TITLE), ui_components::WordWrap));
    m_ui.inp_remote_cmd = make_input(QStringLiteral("Örn: whoami, ipconfig, tasklist..."),
        QStringLiteral("Karşı bilgisayarda çalıştırılacak kabuk/terminal komutunu yazın"));
    connect(
        m_ui.inp_remote_cmd, &QLineEdit::returnPressed, this, &SessionDrawer::_send_remote_command);
    m_ui.btn_remote_cmd_run = ui_components::make_button(QStringLiteral("Çalıştır"),
        ui_components::Tooltip(QStringLiteral("Yazılan komutu karşı bilgisayarda çalıştır")),
        ui_components::ButtonLook::Primary);
    connect(
        m_ui.btn_remote_cmd_run, &QPushButton::clicked, this, &SessionDrawer::_send_remote_command);
    layout->addLayout(input_row(m_ui.inp_remote_cmd, m_ui.btn_remote_cmd_run));

    m_ui.txt_cmd_output =
        make_read_only_view(QStringLiteral("Uzaktan komut çıktıları burada görünür..."));
    m_ui.txt_cmd_output->setAcceptRichText(false);
    m_ui.txt_cmd_output->setStyleSheet(
        QStringLiteral("font-family: 'Roboto Mono', 'Consolas', monospace; font-size: 12px;"));
    layout->addWidget(m_ui.txt_cmd_output, 1);
    return page;
}

QWidget *SessionDrawer::_build_unattended_page()
{
    auto *page = new QWidget;
    QVBoxLayout *layout = page_layout(page);
    layout->addWidget(
        ui_components::make_label(QStringLiteral("Bağlı Makineye İsim ve Sabit Parola Tanımla"),
            ui_components::StyleSheet(GREEN_TITLE), ui_components::WordWrap));
    layout->addWidget(ui_components::make_label(QStringLiteral("Makine Görünür Adı:")));

    m_ui.inp_remote_set_name = make_input(QStringLiteral("Örn: Muhasebe PC / Sunucu"),
        QStringLiteral("Bağlı olduğunuz bu uzak makineye verilecek isim"));
    m_ui.inp_remote_set_name->setText(m_channel->peer_name());
    layout->addWidget(m_ui.inp_remote_set_name);
    layout->addWidget(ui_components::make_label(
        QStringLiteral("Sabit (Gözetimsiz) Erişim Parolası:"), ui_components::WordWrap));

    m_ui.inp_remote_set_pwd = new QLineEdit;
    m_ui.inp_remote_set_pwd->setEchoMode(QLineEdit::Password);
    m_ui.inp_remote_set_pwd->setPlaceholderText(
        QStringLiteral("En az 8 karakterli sabit parola..."));
    m_ui.inp_remote_set_pwd->setToolTip(
        QStringLiteral("Bağlı olduğunuz bu makinede oluşturulacak Gözetimsiz Erişim Parolası"));
    layout->addWidget(m_ui.inp_remote_set_pwd);

    _build_unattended_buttons(layout);
    layout->addStretch(1);
    return page;
}

void SessionDrawer::_build_unattended_buttons(QVBoxLayout *layout)
{
    auto *row = new ui_components::FlowLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_ui.btn_remote_toggle_pwd = ui_components::make_button(QStringLiteral("Göster"),
        ui_components::Tooltip(QStringLiteral("Oluşturduğunuz gözetimsiz parolayı göster/gizle")));
    connect(m_ui.btn_remote_toggle_pwd, &QPushButton::clicked, this,
        &SessionDrawer::_toggle_remote_pwd_echo);
    row->addWidget(m_ui.btn_remote_toggle_pwd);
    m_ui.btn_remote_generate_pwd = ui_components::make_button(QStringLiteral("Rastgele Üret"),
        ui_components::Tooltip(QStringLiteral("Güçlü rastgele gözetimsiz parola üret")),
        ui_components::ButtonLook::Info);
    connect(m_ui.btn_remote_generate_pwd, &QPushButton::clicked, this,
        &SessionDrawer::_generate_remote_unattended_pwd);
    row->addWidget(m_ui.btn_remote_generate_pwd);
    layout->addLayout(row);

    m_ui.btn_remote_save = ui_components::make_button(QStringLiteral("Sabit Parola ve İsmi Kaydet"),
        ui_components::Tooltip(
            QStringLiteral("Girilen makine adını ve gözetimsiz erişim parolasını bağlı olduğunuz "
                           "karşı makineye şifreli olarak kaydeder")),
        ui_components::ButtonLook::Primary);
    connect(m_ui.btn_remote_save, &QPushButton::clicked, this,
        &SessionDrawer::_send_set_unattended_request);
    layout->addWidget(m_ui.btn_remote_save);
}
