#include "app/panel/session_send.h"

#include <exception>

namespace session_send {

std::optional<QString> send_record(
    const crypto_protocol::ChannelPtr &channel, int type, const QJsonObject &record)
{
    try {
        channel->send_json(type, record);
        return std::nullopt;
    } catch (const crypto_protocol::SecurityError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace session_send
