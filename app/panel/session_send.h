// session_send - how the panel's parts send a record to the peer: a failure becomes a value, and
// each sender decides what it means.
#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

#include "components/crypto_protocol.h"

namespace session_send {

/// Sends the record; the error text when it did not go out, no value when it did.
std::optional<QString> send_record(
    const crypto_protocol::ChannelPtr &channel, int type, const QJsonObject &record);

} // namespace session_send
