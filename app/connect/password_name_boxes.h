// PasswordNameBoxes - the lower part of the connection centre's left card: the temporary
// session password, this machine's visible name and the fold-out permanent password form.
#pragma once

class QString;
class QVBoxLayout;
class QWidget;
struct ConnectionCenterUi;

class PasswordNameBoxes
{
public:
    /// Adds the three boxes to the card's column, in this order.
    static void build(QVBoxLayout *l_vbox, ConnectionCenterUi &ui, const QString &session_password,
        const QString &device_name);

private:
    static void _build_session_password_box(
        QVBoxLayout *l_vbox, ConnectionCenterUi &ui, const QString &session_password);
    static void _build_name_box(
        QVBoxLayout *l_vbox, ConnectionCenterUi &ui, const QString &device_name);
    static void _build_unattended_box(QVBoxLayout *l_vbox, ConnectionCenterUi &ui);
    static QWidget *_build_unattended_form(ConnectionCenterUi &ui);
};
