// Clipboard exchange with the peer, both ways, without sending a text back where it came from.
#include <QApplication>
#include <QClipboard>

#include "app/panel/remote_session_widget.h"
#include "app/session/session_messages.h"

namespace msg = session_messages;

void RemoteSessionWidget::_on_remote_clipboard(const QString &text)
{
    const QString cut = msg::clip_to_code_points(text);
    if (cut.isEmpty() || cut == m_clip_last)
        return;
    // Remembered before the clipboard changes, so the dataChanged that follows finds it and
    // does not echo it back to the peer.
    m_clip_last = cut;
    QApplication::clipboard()->setText(cut);
}

void RemoteSessionWidget::_on_local_clipboard_changed()
{
    const QString cut = msg::clip_to_code_points(QApplication::clipboard()->text());
    if (cut.isEmpty() || cut == m_clip_last || m_channel->closed())
        return;
    // Remembered before sending: the peer's echo of it is then ignored, and a text whose send
    // failed is not retried while it stays the last one.
    m_clip_last = cut;
    _send(crypto_protocol::MSG_CLIPBOARD, msg::clipboard_text(cut));
}
