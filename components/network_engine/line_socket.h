// LineSocket helpers - the relay's control talk: one JSON object per line on a blocking socket,
// every read bounded in time and length, so that nothing read can grow without limit.
#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

namespace network_engine {

/// Longest control line accepted, in bytes.
inline constexpr int MAX_CONTROL_LINE = 4096;

/// Reads one line byte by byte (so nothing after it is consumed) and parses it as a JSON
/// object. No value on time-out, a closed socket, an over-long line or anything but an object.
std::optional<QJsonObject> read_json_line(int fd, int timeout_ms);
/// Writes one object as a line; false when the socket is gone.
bool write_json_line(int fd, const QJsonObject &object);
/// A listening IPv4 TCP socket on host:port, or on a free port when that one is taken; -1 when
/// neither can be had.
int listen_tcp(const QString &host, int port);
/// The local port a socket is bound to.
int local_port(int fd);
/// A TCP connection to host:port within timeout_ms as a blocking socket, or -1.
int connect_tcp_within(const QString &host, int port, int timeout_ms);
/// The numeric address of a connected socket's peer ("192.0.2.7", "2001:db8::1"), or empty.
QString peer_address_of(int fd);
/// text in canonical numeric form when it is an IPv4 or IPv6 address, otherwise empty.
QString canonical_address(const QString &text);

} // namespace network_engine
