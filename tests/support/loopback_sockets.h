// loopback_sockets - sockets that play other machines of 127.0.0.0/8 in tests: connections and
// datagrams from a given loopback address, a port that refuses, a connection begun without
// waiting. The same on Linux and Windows.
#pragma once

#include <QByteArray>

#include "components/socket_platform.h"

namespace loopback_sockets {

using socket_platform::UniqueSocket;

/// A TCP connection to 127.0.0.1:port that comes from the loopback address source (blocking);
/// empty on failure.
UniqueSocket connect_from(const char *source, int port);
/// Sends one datagram to 127.0.0.1:port from the loopback address source.
bool send_datagram_from(const char *source, int port, const QByteArray &data);
/// A TCP port of 127.0.0.1 that is taken but refuses every connection: bound, not listening.
UniqueSocket refusing_port(int *port);
/// A non-blocking connection to 127.0.0.1:port, begun and not waited for.
UniqueSocket begin_connect(int port);

} // namespace loopback_sockets
