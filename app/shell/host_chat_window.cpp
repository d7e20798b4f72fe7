#include "app/shell/host_chat_window.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

#include "app/shell/host_service.h"
#include "components/network_engine.h"

namespace {

// A chat line is one clipped line of plain text, whoever wrote it.
constexpr int MAX_LINE_CHARS = 1000;

} // namespace

HostChatWindow::HostChatWindow(HostService &host, const QString &client_id, const QString &sender)
    : QWidget(nullptr, Qt::Window)
    , m_host(host)
    , m_client_id(client_id)
{
    // The operator's name is remote text; a window title shows no markup.
    setWindowTitle(QStringLiteral("Sohbet — ") + network_engine::clean_text(sender, 80));
    m_history = new QPlainTextEdit(this);
    m_history->setReadOnly(true);
    // Selectable from the keyboard as well, so that the user can copy a line without a mouse.
    m_history->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_history->setTabChangesFocus(true);
    m_reply = new QLineEdit(this);
    m_send = new QPushButton(QStringLiteral("Gönder"), this);
    auto *row = new QHBoxLayout;
    row->addWidget(m_reply, 1);
    row->addWidget(m_send);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_history, 1);
    layout->addLayout(row);
    connect(m_send, &QPushButton::clicked, this, &HostChatWindow::_send_reply);
    connect(m_reply, &QLineEdit::returnPressed, this, &HostChatWindow::_send_reply);
    resize(420, 320);
    m_reply->setFocus();
}

void HostChatWindow::add_remote_line(const QString &sender, const QString &text)
{
    _append_line(sender, text);
    if (!isVisible())
        show();
}

void HostChatWindow::_send_reply()
{
    const QString text = m_reply->text().trimmed();
    if (text.isEmpty())
        return;
    // The text stays in the field when it could not leave, so nothing typed is lost.
    if (!m_host.send_chat(m_client_id, text)) {
        m_history->appendPlainText(
            QStringLiteral("Mesaj gönderilemedi: bu operatörün oturumu kapalı."));
        return;
    }
    m_reply->clear();
    _append_line(QStringLiteral("Ben"), text);
}

void HostChatWindow::_append_line(const QString &who, const QString &text)
{
    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    m_history->appendPlainText(network_engine::clean_text(
        QStringLiteral("[") + time + QStringLiteral("] ") + who + QStringLiteral(": ") + text,
        MAX_LINE_CHARS));
}
