// ContactEditorDialog - adds a machine to the directory or edits a saved one. It checks what was
// typed (a name, a nine-digit ID or none, a port 1..65535) and hands one complete record to
// its store; nothing is stored while a field is refused.
#pragma once

#include <functional>
#include <optional>

#include <QDialog>
#include <QStringList>

#include "components/crypto_protocol.h"

class QLineEdit;
class QPushButton;

namespace ui_components {
class ContentComboBox;
}

class ContactEditorDialog : public QDialog
{
    Q_OBJECT
public:
    /// Stores the record; throws when it could not. The dialog closes only after it returned.
    using Store = std::function<void(const crypto_protocol::OrderedRecord &record)>;

    /// existing: a record to edit (even an empty one), or no value to add a machine. own_id
    /// and bound_port are this machine's: the address fields start at its own server.
    ContactEditorDialog(const QStringList &groups,
        const std::optional<crypto_protocol::OrderedRecord> &existing, const QString &own_id,
        int bound_port, Store store, QWidget *parent);

    /// The record the fields describe, or no value after a warning about a refused field.
    std::optional<crypto_protocol::OrderedRecord> _build_record();
    void _on_save();

    QLineEdit *inp_name = nullptr;
    QLineEdit *inp_id = nullptr;
    QLineEdit *inp_host = nullptr;
    QLineEdit *inp_port = nullptr;
    ui_components::ContentComboBox *cmb_grp = nullptr;
    ui_components::ContentComboBox *cmb_os = nullptr;
    QLineEdit *inp_notes = nullptr;
    QPushButton *btn_save = nullptr;
    QPushButton *btn_cancel = nullptr;

private:
    void _build(const QStringList &groups, const crypto_protocol::OrderedRecord &r);
    void _warn(const QString &text);

    QString m_own_id;
    int m_bound_port;
    Store m_store;
};
