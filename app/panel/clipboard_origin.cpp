#include "app/panel/clipboard_origin.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace clipboard_origin {

namespace {

// Travels with the text in the clipboard itself, so every session of this process (and any
// other instance on this desktop) can tell a peer's text from a local copy of it.
QString peer_text_format()
{
    return QStringLiteral("application/x-quorvel-peer-text");
}

} // namespace

void set_peer_text(const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    data->setData(peer_text_format(), QByteArrayLiteral("1"));
    QGuiApplication::clipboard()->setMimeData(data);
}

bool holds_peer_text()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(peer_text_format());
}

} // namespace clipboard_origin
