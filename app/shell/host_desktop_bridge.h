// HostDesktopBridge - what incoming operators share with this machine's desktop: their
// clipboard text lands in the local clipboard and local copies go to them, without echoes;
// their chat lines are handed on for the local user to see.
#pragma once

#include <QObject>
#include <QString>

class HostService;

class HostDesktopBridge : public QObject
{
    Q_OBJECT
public:
    /// Installs the host server's clipboard and chat callbacks. GUI thread.
    HostDesktopBridge(HostService &host, QObject *parent);

signals:
    /// GUI thread; the texts come from the remote side and are plain text.
    void chat_arrived(const QString &sender, const QString &text);
    // Emitted on host-server threads; delivered queued to the slots below.
    void _remote_clipboard(const QString &text);
    void _remote_chat(const QString &sender, const QString &text);

private:
    void _apply_remote_clipboard(const QString &text);
    void _on_local_clipboard_changed();

    HostService &m_host;
    /// The text last exchanged either way: seeing it again is the echo of our own change.
    QString m_clip_last;
};
