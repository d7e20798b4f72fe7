// HostDesktopBridge - what incoming operators share with this machine's desktop: their
// clipboard text lands in the local clipboard and local copies go to them, without echoes and
// without what an outgoing session's host put there; their chat lines open a chat window per
// operator, where the local user reads and answers.
#pragma once

#include <map>
#include <memory>

#include <QObject>
#include <QString>

class HostChatWindow;
class HostService;

class HostDesktopBridge : public QObject
{
    Q_OBJECT
public:
    /// Installs the host server's clipboard and chat callbacks. GUI thread.
    HostDesktopBridge(HostService &host, QObject *parent);
    ~HostDesktopBridge() override;

    /// The chat window of that operator, or null before its first line.
    HostChatWindow *chat_window(const QString &client_id) const;

signals:
    /// GUI thread; the texts come from the remote side and are plain text.
    void chat_arrived(const QString &sender, const QString &text);
    // Emitted on host-server threads; delivered queued to the slots below.
    void _remote_clipboard(const QString &text);
    void _remote_chat(const QString &client_id, const QString &sender, const QString &text);

private:
    void _apply_remote_clipboard(const QString &text);
    void _show_remote_chat(const QString &client_id, const QString &sender, const QString &text);
    void _on_local_clipboard_changed();

    HostService &m_host;
    /// The text last exchanged either way: seeing it again is the echo of our own change.
    QString m_clip_last;
    /// Top-level windows with no parent, so they are this object's to delete.
    std::map<QString, std::unique_ptr<HostChatWindow>> m_chat_windows;
};
