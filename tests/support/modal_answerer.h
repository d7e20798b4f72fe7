// ModalAnswerer - answers the modal boxes and dialogs a test opens, so that no test blocks:
// each message box is recorded and closed with the next scripted button (Ok or No when the
// script is empty); a password prompt goes to a handler, or is cancelled.
#pragma once

#include <functional>

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

class UnattendedPasswordPromptDialog;

struct AnsweredBox
{
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;
};

class ModalAnswerer : public QObject
{
    Q_OBJECT
public:
    ModalAnswerer();

    QList<AnsweredBox> boxes;
    /// Buttons for the next boxes, in order.
    QList<QMessageBox::StandardButton> script;
    /// Leave boxes open (a test that closes them by other means).
    bool hold = false;
    int prompts = 0;
    std::function<void(UnattendedPasswordPromptDialog *)> prompt_handler;
    /// Runs when a box has been recorded, before it is answered.
    std::function<void(QMessageBox *)> on_box;
    /// Runs once for any other modal dialog (an editor, an input dialog); it must close it.
    std::function<void(QWidget *)> other_modal;

    QStringList titles() const;

private:
    void _answer();

    QTimer m_timer;
};
