#include "app/panel/clipboard_sync.h"

#include <QApplication>
#include <QClipboard>

#include "app/panel/clipboard_origin.h"
#include "app/panel/session_send.h"
#include "app/session/session_messages.h"

namespace msg = session_messages;

ClipboardSync::ClipboardSync(
    crypto_protocol::ChannelPtr channel, std::function<bool()> is_working_session, QObject *parent)
    : QObject(parent)
    , m_channel(std::move(channel))
    , m_is_working_session(std::move(is_working_session))
{
    QClipboard *clipboard = QApplication::clipboard();
    m_clip_last = clipboard->text();
    connect(clipboard, &QClipboard::dataChanged, this, &ClipboardSync::_on_local_clipboard_changed);
}

void ClipboardSync::_on_remote_clipboard(const QString &text)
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

void ClipboardSync::_on_local_clipboard_changed()
{
    if (!_exchanges_clipboard() || !m_is_working_session() || clipboard_origin::holds_peer_text())
        return;
    const QString cut = msg::clip_to_code_points(QApplication::clipboard()->text());
    if (cut.isEmpty() || cut == m_clip_last || m_channel->closed())
        return;
    // Remembered before sending: the peer's echo of it is then ignored, and a text whose send
    // failed is not retried while it stays the last one.
    m_clip_last = cut;
    session_send::send_record(m_channel, crypto_protocol::MSG_CLIPBOARD, msg::clipboard_text(cut));
}

bool ClipboardSync::_exchanges_clipboard() const
{
    return m_channel->session_mode() == QLatin1String("full");
}
