// UnattendedPasswordPromptDialog - asks, before a connection, for the unattended-access password
// set on the other machine, showing that machine's name and device ID.
#pragma once

#include <tuple>

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace ui_components {
class ContentComboBox;
}

class UnattendedPasswordPromptDialog : public QDialog
{
    Q_OBJECT
public:
    UnattendedPasswordPromptDialog(const QString &machine_name, const QString &device_id,
        const QString &endpoint_str, QWidget *parent = nullptr);

    /// (password, machine name, mode), trimmed; the mode is "full" when none is chosen.
    std::tuple<QString, QString, QString> get_values() const;

    QLineEdit *inp_machine_name = nullptr;
    QLineEdit *inp_password = nullptr;
    QPushButton *btn_toggle_echo = nullptr;
    ui_components::ContentComboBox *cmb_mode = nullptr;

private:
    void _toggle_echo();
    void _on_accept();
    QWidget *build_card(
        const QString &machine_name, const QString &device_id, const QString &endpoint_str);
    void build_form(class QVBoxLayout *layout, const QString &machine_name);
    void build_buttons(QVBoxLayout *layout);
};
