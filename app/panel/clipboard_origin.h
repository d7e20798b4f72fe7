// clipboard_origin - marks clipboard text that a peer put on this machine's clipboard, so that
// no session passes one machine's text on to another machine.
#pragma once

#include <QString>

namespace clipboard_origin {

/// Puts a peer's text on the application clipboard, marked as the peer's. GUI thread.
void set_peer_text(const QString &text);
/// Whether the clipboard still holds text a peer put there; false once anything else is
/// copied, the same text included. GUI thread.
bool holds_peer_text();

} // namespace clipboard_origin
