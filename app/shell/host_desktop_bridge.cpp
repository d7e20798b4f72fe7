#include "app/shell/host_desktop_bridge.h"

#include <QClipboard>
#include <QGuiApplication>

#include "app/panel/clipboard_origin.h"
#include "app/shell/host_chat_window.h"
#include "app/shell/host_service.h"

HostDesktopBridge::HostDesktopBridge(HostService &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
    connect(this, &HostDesktopBridge::_remote_clipboard, this,
        &HostDesktopBridge::_apply_remote_clipboard, Qt::QueuedConnection);
    connect(this, &HostDesktopBridge::_remote_chat, this, &HostDesktopBridge::_show_remote_chat,
        Qt::QueuedConnection);
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this,
            &HostDesktopBridge::_on_local_clipboard_changed);
    // The callbacks run on server threads: they only emit, the slots run on this thread.
    m_host.set_on_clipboard([this](const QString &, const QString &text) {
        emit _remote_clipboard(text);
    });
    m_host.set_on_chat(
        [this](const QString &client_id, const QString &sender, const QString &text) {
            emit _remote_chat(client_id, sender, text);
        });
}

HostDesktopBridge::~HostDesktopBridge() = default;

HostChatWindow *HostDesktopBridge::chat_window(const QString &client_id) const
{
    const auto it = m_chat_windows.find(client_id);
    return it == m_chat_windows.end() ? nullptr : it->second.get();
}

void HostDesktopBridge::_show_remote_chat(
    const QString &client_id, const QString &sender, const QString &text)
{
    std::unique_ptr<HostChatWindow> &window = m_chat_windows[client_id];
    if (!window)
        window = std::make_unique<HostChatWindow>(m_host, client_id, sender);
    window->add_remote_line(sender, text);
    emit chat_arrived(sender, text);
}

void HostDesktopBridge::_apply_remote_clipboard(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard || text == clipboard->text())
        return;
    m_clip_last = text;
    // Marked as a peer's, so that no outgoing session sends it on to the machine it controls.
    clipboard_origin::set_peer_text(text);
}

void HostDesktopBridge::_on_local_clipboard_changed()
{
    const QString text = QGuiApplication::clipboard()->text();
    // Text an outgoing session's host put here is that machine's, not this desktop's: it is
    // not handed to the operators connected to this machine.
    if (text.isEmpty() || text == m_clip_last || clipboard_origin::holds_peer_text())
        return;
    m_clip_last = text;
    m_host.send_clipboard(text);
}
