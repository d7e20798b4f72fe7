// PlainTextBox - the connection centre's message boxes. Their texts carry device IDs, names and
// error texts that other machines supply, so they are always shown as plain text, never markup.
#pragma once

#include <QMessageBox>

class PlainTextBox
{
public:
    /// A modal box with the given buttons; returns the button that closed it.
    static QMessageBox::StandardButton show(QWidget *parent, QMessageBox::Icon icon,
        const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton default_button = QMessageBox::NoButton);

    static void critical(QWidget *parent, const QString &title, const QString &text);
    static void warning(QWidget *parent, const QString &title, const QString &text);
    static void information(QWidget *parent, const QString &title, const QString &text);
    /// Yes or No, with No as the default: Enter, Escape and closing all answer No.
    static bool question(QWidget *parent, const QString &title, const QString &text);

    /// The same box, not yet shown, for a caller that does not wait for it.
    static QMessageBox *make(QWidget *parent, QMessageBox::Icon icon, const QString &title,
        const QString &text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton default_button);
};
