// ClipboardSync - one session's clipboard exchange with its peer: both ways in a "full" session
// only, without sending a text back where it came from, and without passing one peer's text on
// to another. GUI thread only.
#pragma once

#include <functional>

#include <QObject>
#include <QString>

#include "components/crypto_protocol.h"

class ClipboardSync : public QObject
{
    Q_OBJECT
public:
    /// is_working_session tells whether the user works in this session now; only that session
    /// sends a local copy.
    ClipboardSync(crypto_protocol::ChannelPtr channel, std::function<bool()> is_working_session,
        QObject *parent = nullptr);

    /// The peer's clipboard text, queued from the session's receive thread.
    void _on_remote_clipboard(const QString &text);
    void _on_local_clipboard_changed();

private:
    bool _exchanges_clipboard() const;

    crypto_protocol::ChannelPtr m_channel;
    std::function<bool()> m_is_working_session;
    /// The last text exchanged either way, so that neither side gets its own text back.
    QString m_clip_last;
};
