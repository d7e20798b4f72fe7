// HostChatWindow - this machine's user's chat with one incoming operator: a small window of its
// own, not modal, listing the lines both ways as plain text, with a field to answer in.
#pragma once

#include <QString>
#include <QWidget>

class HostService;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class HostChatWindow : public QWidget
{
    Q_OBJECT
public:
    /// For the operator of `client_id` ("ip:port", as the host server names its sessions).
    HostChatWindow(HostService &host, const QString &client_id, const QString &sender);

    /// A line the operator sent; shows the window if the user had closed it.
    void add_remote_line(const QString &sender, const QString &text);
    /// Sends the answer field's text to the operator.
    void _send_reply();

    QPlainTextEdit *txt_history() const { return m_history; }
    QLineEdit *inp_reply() const { return m_reply; }
    QPushButton *btn_send() const { return m_send; }

private:
    void _append_line(const QString &who, const QString &text);

    HostService &m_host;
    QString m_client_id;
    QPlainTextEdit *m_history = nullptr;
    QLineEdit *m_reply = nullptr;
    QPushButton *m_send = nullptr;
};
