#include "app/directory/contact_editor_dialog.h"

#include <exception>

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/directory/contact_endpoint.h"
#include "app/foundation/palette.h"
#include "app/foundation/runtime_error_hook.h"
#include "components/ui_components.h"

using crypto_protocol::OrderedRecord;

namespace {

QString default_notes()
{
    return QStringLiteral("Bağlanırken karşı makinedeki gözetimsiz parola sorulur");
}

QString value_or(const OrderedRecord &r, const QString &key, const QString &fallback)
{
    return r.contains(key) ? r.text(key) : fallback;
}

void select_text(QComboBox *combo, const QString &text)
{
    const int at = combo->findText(text);
    if (at >= 0)
        combo->setCurrentIndex(at);
}

} // namespace

ContactEditorDialog::ContactEditorDialog(const QStringList &groups,
    const std::optional<OrderedRecord> &existing, const QString &own_id, int bound_port,
    Store store, QWidget *parent)
    : QDialog(parent)
    , m_own_id(own_id)
    , m_bound_port(bound_port)
    , m_store(std::move(store))
{
    setWindowTitle(existing ? QStringLiteral("Uzak Makineye İsim Ver / Düzenle")
                            : QStringLiteral("Yeni Uzak Makine Ekle"));
    resize(520, 340);
    _build(groups, existing.value_or(OrderedRecord()));
}

void ContactEditorDialog::_build(const QStringList &groups, const OrderedRecord &r)
{
    auto *content = new QWidget;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(ui_components::scroll_content(content));
    auto *vbox = new QVBoxLayout(content);
    vbox->setContentsMargins(20, 18, 20, 18);
    vbox->setSpacing(12);
    auto *info_lbl = new QLabel(
        QStringLiteral("Uzaktan bağlanacağınız makineye aşağıda dilediğiniz ismi verebilirsiniz.\n"
                       "Güvenlik gereği parola karşı (gözetimsiz) makinede oluşturulur ve buradan "
                       "bağlanmak istediğinizde size sorulur."));
    info_lbl->setWordWrap(true);
    info_lbl->setStyleSheet(
        palette::qss("color: $accent; background: $accent_soft; border: 1px solid "
                     "$accent_line; border-radius: 6px; padding: 8px;"));
    vbox->addWidget(info_lbl);

    auto *form = new QFormLayout;
    form->setSpacing(10);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    inp_name = new QLineEdit(r.text(QStringLiteral("name")));
    inp_name->setPlaceholderText(QStringLiteral("Örn: Muhasebe Ana Bilgisayar / Fabrika Sunucu"));
    inp_id = new QLineEdit(crypto_protocol::format_device_id(r.text(QStringLiteral("id"))));
    inp_id->setPlaceholderText(QStringLiteral("9 Haneli Cihaz ID (Örn: 129 453 341)"));
    inp_host = new QLineEdit(value_or(r, QStringLiteral("host"), QStringLiteral("127.0.0.1")));
    inp_port = new QLineEdit(value_or(r, QStringLiteral("port"), QString::number(m_bound_port)));
    cmb_grp = new ui_components::ContentComboBox;
    cmb_grp->addItems(groups);
    select_text(cmb_grp, r.text(QStringLiteral("group")));
    cmb_os = new ui_components::ContentComboBox;
    cmb_os->addItems({QStringLiteral("Windows 10/11"),
        QStringLiteral("Linux (Ubuntu/Debian/Pardus)"), QStringLiteral("macOS")});
    // The stored label is kept when it is one of ours: an edit of another field never changes it.
    select_text(cmb_os, r.text(QStringLiteral("os")));
    inp_notes = new QLineEdit(value_or(r, QStringLiteral("notes"), default_notes()));
    form->addRow(QStringLiteral("Makineye Verilecek İsim:"), inp_name);
    form->addRow(QStringLiteral("Karşı Cihaz ID:"), inp_id);
    form->addRow(QStringLiteral("IP veya Alan Adı:"), inp_host);
    form->addRow(QStringLiteral("TCP Port:"), inp_port);
    form->addRow(QStringLiteral("Grup:"), cmb_grp);
    form->addRow(QStringLiteral("İşletim Sistemi:"), cmb_os);
    form->addRow(QStringLiteral("Notlar / Açıklama:"), inp_notes);
    vbox->addLayout(form);

    auto *btn_row = new ui_components::FlowLayout;
    btn_row->setContentsMargins(0, 0, 0, 0);
    btn_save = new QPushButton(QStringLiteral("✔ Makine İsmini ve Bilgilerini Kaydet"));
    btn_save->setObjectName(QStringLiteral("PrimaryBtn"));
    btn_cancel = new QPushButton(QStringLiteral("İptal"));
    btn_row->addWidget(btn_save);
    btn_row->addWidget(btn_cancel);
    vbox->addLayout(btn_row);
    RuntimeErrorHook::connect_guarded(this, btn_save, &QPushButton::clicked, "on_save", [this] {
        _on_save();
    });
    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ContactEditorDialog::_warn(const QString &text)
{
    ui_components::PlainTextBox::warning(this, QStringLiteral("Uyarı"), text);
}

std::optional<OrderedRecord> ContactEditorDialog::_build_record()
{
    const QString name = inp_name->text().trimmed();
    if (name.isEmpty()) {
        _warn(QStringLiteral("Lütfen makineye verilecek ismi girin."));
        return std::nullopt;
    }
    // No ID typed means a machine reached by its address, never this machine's own ID.
    const QString id = crypto_protocol::normalize_device_id(inp_id->text());
    if (!id.isEmpty() && !crypto_protocol::is_device_id(id)) {
        _warn(QStringLiteral("Cihaz ID 9 rakamdan oluşmalıdır (Örn: 129 453 341). Makineye "
                             "adresiyle bağlanılacaksa bu alanı boş bırakın."));
        return std::nullopt;
    }
    const QString host = inp_host->text().trimmed();
    const QString port_text = inp_port->text().trimmed();
    const std::optional<int> port = port_text.isEmpty() ? std::optional<int>(m_bound_port)
                                                        : ContactEndpoint::port_of(port_text);
    if (!port) {
        _warn(QStringLiteral("TCP Port 1 ile 65535 arasında bir tam sayı olmalıdır."));
        return std::nullopt;
    }
    ContactEndpoint where;
    where.host = host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
    where.port = port;
    // Another machine's ID with no address, or with this machine's own (where the fields
    // start), is found on the local network or through the relay when connecting: this
    // machine's server would answer in its place. Its record keeps no address.
    if (!id.isEmpty() && id != m_own_id && (host.isEmpty() || where.is_own_endpoint(m_bound_port)))
        where.host.clear();
    return OrderedRecord{{QStringLiteral("id"), id}, {QStringLiteral("name"), name},
        {QStringLiteral("host"), where.host}, {QStringLiteral("port"), *port},
        {QStringLiteral("password"), QString()}, {QStringLiteral("group"), cmb_grp->currentText()},
        {QStringLiteral("os"), cmb_os->currentText()},
        {QStringLiteral("notes"), inp_notes->text().trimmed()}};
}

void ContactEditorDialog::_on_save()
{
    const std::optional<OrderedRecord> record = _build_record();
    if (!record)
        return;
    try {
        m_store(*record);
    } catch (const std::exception &e) {
        // Nothing was changed; the fields stay as typed for another try.
        RuntimeErrorHook::report_current_exception(QStringLiteral("on_save"));
        ui_components::PlainTextBox::critical(this, QStringLiteral("Kayıt Hatası"),
            QStringLiteral("Makine kaydedilemedi: ") + QString::fromUtf8(e.what()));
        return;
    }
    accept();
}
