// The directory's actions on a row or a typed target: edit, delete, connect, quick save, a
// peer's new name and the export.
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QTreeWidget>

#include "app/directory/contact_editor_dialog.h"
#include "app/directory/contact_endpoint.h"
#include "app/directory/directory_export.h"
#include "app/directory/directory_page.h"
#include "app/launch/session_launcher.h"
#include "app/shell/app_hub.h"
#include "app/shell/lan_service.h"
#include "components/network_engine.h"
#include "components/ui_components.h"

using crypto_protocol::OrderedRecord;
using ui_components::PlainTextBox;

namespace {

QString no_selection_title()
{
    return QStringLiteral("Seçim Yok");
}

} // namespace

std::optional<OrderedRecord> DirectoryPage::_selected_record() const
{
    const QTreeWidgetItem *item = m_ui.tree_contacts->currentItem();
    if (!item)
        return std::nullopt;
    const OrderedRecord r = item->data(0, Qt::UserRole).value<OrderedRecord>();
    if (r.isEmpty())
        return std::nullopt;
    return r;
}

void DirectoryPage::_show_add_contact_dialog(const std::optional<OrderedRecord> &existing)
{
    // An edit replaces the record it was opened with, wherever its ID or host moves to.
    const QString old_id = existing ? existing->text(QStringLiteral("id")) : QString();
    const QString old_host = existing ? existing->text(QStringLiteral("host")) : QString();
    const bool edit = existing.has_value();
    ContactEditorDialog dlg(
        m_hub.vault().groups(), existing, m_hub.identity().device_id(), m_hub.bound_port(),
        [this, edit, old_id, old_host](const OrderedRecord &record) {
            if (edit)
                m_hub.vault().replace_contact(old_id, old_host, record);
            else
                m_hub.vault().add_or_update_contact(record);
            _refresh_contacts_tree();
        },
        m_hub.dialog_parent());
    dlg.exec();
}

void DirectoryPage::_rename_selected_contact()
{
    if (!m_ui.tree_contacts->currentItem()) {
        PlainTextBox::information(m_hub.dialog_parent(), no_selection_title(),
            QStringLiteral(
                "Lütfen listeden isim vermek veya düzenlemek istediğiniz makineyi seçin."));
        return;
    }
    const std::optional<OrderedRecord> record = _selected_record();
    if (!record) {
        PlainTextBox::information(m_hub.dialog_parent(), no_selection_title(),
            QStringLiteral("Lütfen bir grup başlığı değil, altındaki makine kaydını seçin."));
        return;
    }
    _show_add_contact_dialog(record);
}

void DirectoryPage::_delete_selected_contact()
{
    const std::optional<OrderedRecord> record = _selected_record();
    if (!record)
        return;
    const QString id = record->text(QStringLiteral("id"));
    m_hub.vault().remove_contact(id, record->text(QStringLiteral("host")));
    _forget_pin_of_last_record(id);
    _refresh_contacts_tree();
}

void DirectoryPage::_forget_pin_of_last_record(const QString &id)
{
    // The pin goes with the machine's last record: deleting it is how the operator trusts a
    // machine whose key changed (after comparing the new key with the far side).
    const QString norm = crypto_protocol::normalize_device_id(id);
    if (!crypto_protocol::is_device_id(norm))
        return;
    for (const OrderedRecord &r : m_hub.vault().contacts()) {
        if (crypto_protocol::normalize_device_id(r.text(QStringLiteral("id"))) == norm)
            return;
    }
    if (m_hub.vault().forget_fingerprint(norm))
        m_hub.audit().record(QStringLiteral("SECURITY"),
            QStringLiteral("Güvenilen Cihaz Anahtarı Silindi"), QStringLiteral("Cihaz ID=") + norm);
}

void DirectoryPage::_connect_selected_contact()
{
    if (!m_ui.tree_contacts->currentItem()) {
        PlainTextBox::information(m_hub.dialog_parent(), no_selection_title(),
            QStringLiteral("Lütfen listeden bağlanmak istediğiniz makineyi seçin."));
        return;
    }
    const std::optional<OrderedRecord> record = _selected_record();
    if (!record)
        return;
    const ContactEndpoint e = ContactEndpoint::of(*record, m_hub.bound_port());
    const QString name = record->text(QStringLiteral("name"));
    const QString machine_name = name.isEmpty() ? e.id : name;
    SessionLauncher &launcher = m_hub.session_launcher();
    const std::optional<ConnectPromptAnswer> answer = launcher.ask_connect_password(
        machine_name, e.by_id() ? e.id : QString(), e.shown_address());
    if (!answer)
        return;
    if (!answer->machine_name.isEmpty() && answer->machine_name != machine_name) {
        if (e.by_id()) {
            m_hub.vault().rename_contact(e.id, e.host, answer->machine_name);
        } else {
            // A machine saved by its address has no ID to name: its record takes the name.
            OrderedRecord renamed = *record;
            renamed.insert(QStringLiteral("name"), answer->machine_name);
            m_hub.vault().add_or_update_contact(renamed);
        }
        _refresh_contacts_tree();
    }
    launcher.start_remote_connection(e.target(), answer->password, answer->mode);
}

void DirectoryPage::_quick_save_target_to_list(const QString &typed_target)
{
    QWidget *parent = m_hub.dialog_parent();
    const QString target = typed_target.trimmed();
    if (target.isEmpty()) {
        PlainTextBox::information(parent, QStringLiteral("Bilgi"),
            QStringLiteral("Önce karşı Cihaz ID veya IP:Port girin."));
        return;
    }
    bool ok = false;
    const QString name =
        QInputDialog::getText(parent, QStringLiteral("Makineye İsim Ver ve Listeme Kaydet"),
            QStringLiteral("Bu uzak makine için görünür isim girin:"), QLineEdit::Normal,
            QStringLiteral("Uzak Makine (") + target + QStringLiteral(")"), &ok)
            .trimmed();
    if (!ok || name.isEmpty())
        return;
    std::optional<ContactEndpoint> e = ContactEndpoint::from_typed(target, m_hub.bound_port());
    if (!e) {
        PlainTextBox::warning(parent, QStringLiteral("Geçersiz Adres"),
            QStringLiteral("\"") + target
                + QStringLiteral(
                    "\" kaydedilemedi. 9 haneli bir Cihaz ID ya da IP:Port yazın; "
                    "port 1 ile 65535 arasında olmalıdır (örnek: 192.168.1.20:52000)."));
        return;
    }
    if (e->by_id())
        _place_device_id(*e);
    m_hub.vault().add_or_update_contact(OrderedRecord{{QStringLiteral("id"), e->id},
        {QStringLiteral("name"), name}, {QStringLiteral("host"), e->host},
        {QStringLiteral("port"), *e->port}, {QStringLiteral("password"), QString()},
        {QStringLiteral("group"), QStringLiteral("Müşteriler")},
        {QStringLiteral("os"), QStringLiteral("Windows / Linux")},
        {QStringLiteral("notes"),
            QStringLiteral("Bağlanırken karşı makinede oluşturulan gözetimsiz parola sorulur")}});
    _refresh_contacts_tree();
    PlainTextBox::information(parent, QStringLiteral("Makine İsimlendirildi ve Kaydedildi"),
        QStringLiteral("'") + name
            + QStringLiteral("' Cihaz ve Müşteri Listenize eklendi.\nBağlanmak istediğinizde "
                             "karşı makinede oluşturduğunuz gözetimsiz parola sorulacaktır."));
}

void DirectoryPage::_place_device_id(ContactEndpoint &e) const
{
    // A device ID is found by the LAN or the relay when connecting. Its record keeps the
    // address the LAN gives it now; with none it keeps no address rather than this machine's
    // own, which would answer every probe and connection in the other machine's place.
    e.host.clear();
    for (const network_engine::LanPeer &p : m_hub.lan_discovery().get_active_peers()) {
        if (crypto_protocol::normalize_device_id(p.id) == e.id && !p.host.isEmpty() && p.port > 0) {
            e.host = p.host;
            e.port = p.port;
        }
    }
}

void DirectoryPage::_on_peer_renamed_or_updated(
    const QString &peer_device_id, const QString &new_name)
{
    const QString id = crypto_protocol::normalize_device_id(peer_device_id);
    m_hub.vault().rename_contact(id, QStringLiteral("127.0.0.1"), new_name);
    // A session to this machine itself: the name is this machine's own.
    if (id == m_hub.identity().device_id() && m_hub.identity().device_name() != new_name)
        m_hub.identity().set_device_name(new_name);
    // Tabs, separate-window buttons, the file page's list and the own-name field follow.
    m_hub.refresh_sessions();
    _refresh_contacts_tree();
}

void DirectoryPage::r17_export_user_data()
{
    const QString path = m_options.ask_export_path
        ? m_options.ask_export_path()
        : QFileDialog::getSaveFileName(m_hub.dialog_parent(),
            QStringLiteral("Kayıtlı Cihaz ve Müşteri Rehberini Dışa Aktar"),
            QDir::home().filePath(QStringLiteral("R17_Remote_Desktop_Rehber_Yedek.json")),
            QStringLiteral("JSON Dosyası (*.json)"));
    if (path.isEmpty())
        return;
    if (export_to(path))
        PlainTextBox::information(m_hub.dialog_parent(), QStringLiteral("Dışa Aktarıldı"),
            QStringLiteral("Cihaz ve müşteri listeniz dışa aktarıldı:\n") + path);
}

bool DirectoryPage::export_to(const QString &path)
{
    DirectoryExport::Content c;
    c.exported_at = QDateTime::currentDateTime();
    c.device_id = m_hub.identity().device_id();
    c.device_name = m_hub.identity().device_name();
    c.groups = m_hub.vault().groups();
    c.contacts = m_hub.vault().contacts();
    const std::optional<QString> error = DirectoryExport::write(
        path, DirectoryExport::to_json(c, DirectoryExport::native_newline()));
    if (!error)
        return true;
    PlainTextBox::critical(m_hub.dialog_parent(), QStringLiteral("Dışa Aktarma Hatası"),
        QStringLiteral("Rehber dosyaya yazılamadı:\n") + path + QStringLiteral("\n") + *error
            + QStringLiteral("\n\nVar olan yedek dosyası değiştirilmedi. Başka bir klasör seçip "
                             "yeniden deneyin."));
    return false;
}
