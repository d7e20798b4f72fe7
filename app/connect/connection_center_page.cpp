#include "app/connect/connection_center_page.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/connect/connect_card.h"
#include "app/connect/identity_card.h"
#include "app/connect/incoming_approval.h"
#include "app/connect/incoming_list.h"
#include "app/connect/local_machine_settings.h"
#include "app/connect/password_name_boxes.h"
#include "app/foundation/runtime_error_hook.h"
#include "app/launch/session_launcher.h"
#include "app/shell/app_hub.h"
#include "components/crypto_protocol.h"

namespace {

/// Slots catch nothing of what they call: an error ends the slot and goes to the handler-error
/// log instead of unwinding into Qt's event loop.
template <typename Sender, typename Signal, typename Body>
void guarded(QObject *context, Sender *sender, Signal signal, const char *where, Body body)
{
    RuntimeErrorHook::connect_guarded(context, sender, signal, where, body);
}

} // namespace

ConnectionCenterPage::ConnectionCenterPage(AppHub &hub, QWidget *parent)
    : ConnectionCenterPage(hub, Options(), parent)
{
}

ConnectionCenterPage::ConnectionCenterPage(AppHub &hub, Options options, QWidget *parent)
    : QWidget(parent)
    , m_hub(hub)
{
    m_approval = new IncomingApproval(hub.dialog_parent(), options.approval_timeout, this);
    m_policy = std::make_unique<HostAccessPolicy>(hub, *m_approval);
    m_settings = std::make_unique<LocalMachineSettings>(hub, m_ui, [this] {
        // The field already shows what was saved (maybe with blanks around it).
        m_shown_device_name = m_hub.identity().device_name();
        emit contacts_changed();
    });
    _build_tab_connect_home();
    // The form stays locked while an attempt runs, whoever started it.
    connect(&hub.session_launcher(), &SessionLauncher::connecting_changed, this,
        &ConnectionCenterPage::_lock_form);
    m_access = {m_ui.local_access_badge, m_ui.local_access_help, m_ui.local_password_box,
        m_ui.incoming_container, m_ui.tbl_incoming};
    m_shown_device_name = hub.identity().device_name();
}

ConnectionCenterPage::~ConnectionCenterPage() = default;

void ConnectionCenterPage::_build_tab_connect_home()
{
    auto *root_v = new QVBoxLayout(this);
    root_v->setContentsMargins(24, 24, 24, 24);
    root_v->setSpacing(16);
    m_ui.connection_cards_layout = new QHBoxLayout;
    m_ui.connection_cards_layout->setSpacing(16);

    auto *left_card = new QFrame;
    left_card->setObjectName(QStringLiteral("CardFrame"));
    auto *l_vbox = new QVBoxLayout(left_card);
    l_vbox->setContentsMargins(24, 24, 24, 24);
    l_vbox->setSpacing(16);
    IdentityCard::build(l_vbox, m_ui, m_hub.identity());
    PasswordNameBoxes::build(
        l_vbox, m_ui, m_hub.session_password(), m_hub.identity().device_name());
    l_vbox->addStretch(1);
    m_ui.connection_cards_layout->addWidget(left_card, 1);
    m_ui.connection_cards_layout->addWidget(ConnectCard::build(m_ui), 1);
    root_v->addLayout(m_ui.connection_cards_layout);
    root_v->addWidget(IncomingList::build(m_ui));
    root_v->addStretch(1);

    _wire_identity_card();
    _wire_boxes();
    _wire_connect_card();
}

void ConnectionCenterPage::_wire_identity_card()
{
    guarded(this, m_ui.btn_copy_id, &QPushButton::clicked, "copy device id", [this] {
        _copy_to_clipboard(crypto_protocol::format_device_id(m_hub.identity().device_id()),
            QStringLiteral("Cihaz ID"));
    });
    guarded(this, m_ui.fingerprint_copy, &QPushButton::clicked, "copy fingerprint", [this] {
        _copy_to_clipboard(m_hub.identity().fingerprint(), QStringLiteral("Cihaz parmak izi"));
    });
}

void ConnectionCenterPage::_wire_boxes()
{
    LocalMachineSettings *s = m_settings.get();
    guarded(
        this, m_ui.btn_regen_pwd, &QPushButton::clicked, "_regenerate_session_password", [this] {
            _regenerate_session_password();
        });
    const auto save_name = [s] {
        s->_save_my_device_name();
    };
    guarded(this, m_ui.inp_my_device_name, &QLineEdit::returnPressed, "_save_my_device_name",
        save_name);
    guarded(this, m_ui.btn_save_my_name, &QPushButton::clicked, "_save_my_device_name", save_name);
    const auto save_password = [s] {
        s->_save_my_unattended_password();
    };
    guarded(this, m_ui.inp_unattended_pwd, &QLineEdit::returnPressed,
        "_save_my_unattended_password", save_password);
    guarded(this, m_ui.btn_save_unatt, &QPushButton::clicked, "_save_my_unattended_password",
        save_password);
    guarded(this, m_ui.btn_toggle_my_unatt, &QPushButton::clicked, "_toggle_my_unattended_pwd_echo",
        [s] {
            s->_toggle_my_unattended_pwd_echo();
        });
    guarded(this, m_ui.btn_gen_unatt, &QPushButton::clicked, "_generate_my_unattended_pwd", [s] {
        s->_generate_my_unattended_pwd();
    });
}

void ConnectionCenterPage::_wire_connect_card()
{
    const auto connect_clicked = [this] {
        _on_connect_clicked();
    };
    guarded(this, m_ui.inp_target_pwd, &QLineEdit::returnPressed, "_on_connect_clicked",
        connect_clicked);
    guarded(this, m_ui.btn_connect, &QPushButton::clicked, "_on_connect_clicked", connect_clicked);
    // A password belongs to the target it was typed for. When the target changes (typed, or
    // put there by a quick-access card or the loopback test) it goes, so that it is never sent
    // to another machine and the prompt asks for the right one.
    connect(m_ui.inp_target_id, &QLineEdit::textChanged, m_ui.inp_target_pwd, &QLineEdit::clear);
    guarded(this, m_ui.btn_open_all_contacts, &QPushButton::clicked, "open all contacts", [this] {
        m_hub.show_page(PAGE_DIRECTORY);
    });
    // Saving the typed target is the directory's work: the target goes there by the signal.
    connect(m_ui.btn_add_to_list, &QPushButton::clicked, this, [this] {
        emit save_target_requested(m_ui.inp_target_id->text());
    });
}

void ConnectionCenterPage::_lock_form(bool locked)
{
    for (QWidget *w :
        {static_cast<QWidget *>(m_ui.btn_connect), static_cast<QWidget *>(m_ui.inp_target_id),
            static_cast<QWidget *>(m_ui.inp_target_pwd)})
        w->setEnabled(!locked);
}

QBoxLayout *ConnectionCenterPage::quick_access_row() const
{
    return m_ui.quick_devices_layout;
}

QVector<QBoxLayout *> ConnectionCenterPage::responsive_rows() const
{
    return {m_ui.connection_cards_layout, m_ui.quick_devices_layout};
}

void ConnectionCenterPage::_copy_to_clipboard(const QString &text, const QString &label)
{
    if (QClipboard *clipboard = QApplication::clipboard())
        clipboard->setText(text);
    m_hub.show_status(
        QStringLiteral("✔ ") + label + QStringLiteral(" panoya kopyalandı: ") + text, 4000);
}

void ConnectionCenterPage::_regenerate_session_password()
{
    m_policy->_regenerate_session_password(m_ui.inp_my_session_pwd);
}

void ConnectionCenterPage::_on_host_security_policy_changed(const HostAccessChoice &choice)
{
    m_policy->_on_host_security_policy_changed(choice);
}

void ConnectionCenterPage::on_sessions_changed()
{
    // A session panel may have renamed this machine (the peer was this machine itself): the
    // name field follows the identity, and only then, so that typing is never overwritten.
    const QString name = m_hub.identity().device_name();
    if (name == m_shown_device_name)
        return;
    m_shown_device_name = name;
    m_ui.inp_my_device_name->setText(name);
}
