// UnattendedPasswordPromptDialog - asks, before a connection, for the unattended-access password
// set on the other machine, showing that machine's name and device ID.
#pragma once

#include <tuple>

#include <QDialog>

class UnattendedPasswordPromptDialog : public QDialog
{
    Q_OBJECT
public:
    UnattendedPasswordPromptDialog(const QString &machine_name, const QString &device_id,
        const QString &endpoint_str, QWidget *parent = nullptr);

    /// (password, machine name, mode)
    std::tuple<QString, QString, QString> get_values() const;

private:
    void _toggle_echo();
    void _on_accept();
};
