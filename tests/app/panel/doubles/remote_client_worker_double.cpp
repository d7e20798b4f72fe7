// TEST DOUBLE of RemoteClientWorker (app/session/remote_client_worker.h), compiled only into
// the panel's tests until the session library lands; then the tests link qv_app_session and
// this file goes. It speaks just enough of the session to drive the panel from a real thread:
// chat lines, clipboard text and the peer's closing notice; every other message is ignored.
#include <QJsonDocument>

#include "app/session/remote_client_worker.h"

namespace {

QJsonObject record_of(const crypto_protocol::Packet &packet)
{
    return QJsonDocument::fromJson(packet.payload).object();
}

} // namespace

RemoteClientWorker::RemoteClientWorker(crypto_protocol::ChannelPtr channel, QObject *parent)
    : QThread(parent)
    , m_channel(std::move(channel))
{
    setObjectName(QStringLiteral("session-receive-double"));
}

RemoteClientWorker::~RemoteClientWorker() = default;

void RemoteClientWorker::stop_session()
{
    m_channel->close(crypto_protocol::MSG_DISCONNECT,
        {{QStringLiteral("reason"), QStringLiteral("İstemci oturumu kapattı.")}});
}

void RemoteClientWorker::run()
{
    try {
        while (!isInterruptionRequested()) {
            const crypto_protocol::Packet packet = m_channel->recv_packet();
            const QJsonObject record = record_of(packet);
            if (packet.type == crypto_protocol::MSG_DISCONNECT) {
                const QString reason = record.value(QLatin1String("reason")).toString();
                emit disconnected(
                    reason.isEmpty() ? QStringLiteral("Karşı taraf bağlantıyı kapattı.") : reason);
                break;
            }
            if (packet.type == crypto_protocol::MSG_CHAT) {
                emit chat_received(record.value(QLatin1String("sender")).toString(),
                    record.value(QLatin1String("text")).toString(),
                    record.value(QLatin1String("time")).toString());
            } else if (packet.type == crypto_protocol::MSG_CLIPBOARD) {
                emit clipboard_received(record.value(QLatin1String("text")).toString());
            }
        }
    } catch (const crypto_protocol::SecurityError &e) {
        // A locally closed channel ends the loop without a word, as the real worker does.
        if (!m_channel->closed())
            emit disconnected(QStringLiteral("Bağlantı sonlandı: ") + e.message());
    }
    m_channel->close();
}
