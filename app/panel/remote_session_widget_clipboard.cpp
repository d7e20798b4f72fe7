// Clipboard exchange with the peer, both ways in a "full" session only, without sending a text
// back where it came from, and without passing one peer's text on to another.
#include <QApplication>
#include <QClipboard>
#include <QStackedWidget>

#include "app/panel/clipboard_origin.h"
#include "app/panel/detached_session_window.h"
#include "app/panel/remote_session_widget.h"
#include "app/session/session_messages.h"

namespace msg = session_messages;

void RemoteSessionWidget::_on_remote_clipboard(const QString &text)
{
    // A viewing or file-only session has no business with this machine's clipboard.
    if (!_exchanges_clipboard())
        return;
    const QString cut = msg::clip_to_code_points(text);
    if (cut.isEmpty() || cut == m_clip_last)
        return;
    // Remembered before the clipboard changes, so the dataChanged that follows finds it and
    // does not echo it back to the peer; the mark keeps every other session from sending it
    // to its own peer.
    m_clip_last = cut;
    clipboard_origin::set_peer_text(cut);
}

void RemoteSessionWidget::_on_local_clipboard_changed()
{
    if (!_exchanges_clipboard() || !_is_working_session() || clipboard_origin::holds_peer_text())
        return;
    const QString cut = msg::clip_to_code_points(QApplication::clipboard()->text());
    if (cut.isEmpty() || cut == m_clip_last || m_channel->closed())
        return;
    // Remembered before sending: the peer's echo of it is then ignored, and a text whose send
    // failed is not retried while it stays the last one.
    m_clip_last = cut;
    _send(crypto_protocol::MSG_CLIPBOARD, msg::clipboard_text(cut));
}

bool RemoteSessionWidget::_exchanges_clipboard() const
{
    return m_channel->session_mode() == QLatin1String("full");
}

bool RemoteSessionWidget::_is_working_session() const
{
    // A local copy belongs to the session the user works in, and to no other: the session
    // whose separate window is the active one, else the docked session on top of its tabs.
    if (auto *active = qobject_cast<DetachedSessionWindow *>(QApplication::activeWindow()))
        return active == m_detached_window;
    if (m_detached_window)
        return false;
    const auto *stack = qobject_cast<const QStackedWidget *>(parentWidget());
    return stack && stack->currentWidget() == this;
}
