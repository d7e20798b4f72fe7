// LineSocket helpers - the relay's control talk: one JSON object per line on a blocking socket,
// every read bounded in time and length, so that nothing read can grow without limit.
#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

#include "components/socket_platform.h"

namespace network_engine {

using socket_platform::NativeSocket;

/// Longest control line accepted, in bytes.
inline constexpr int MAX_CONTROL_LINE = 4096;

/// Reads one line byte by byte (so nothing after it is consumed) and parses it as a JSON
/// object. No value on time-out, a closed socket, an over-long line or anything but an object.
std::optional<QJsonObject> read_json_line(NativeSocket fd, int timeout_ms);
/// Writes one object as a line; false when the socket is gone.
bool write_json_line(NativeSocket fd, const QJsonObject &object);
/// A TCP connection to host:port within timeout_ms as a blocking socket the caller owns, or
/// NO_SOCKET.
NativeSocket connect_tcp_within(const QString &host, int port, int timeout_ms);

} // namespace network_engine
