// The two ends of a relayed connection that live outside the relay itself: the operator asking
// for a registered host, and the host keeping its registration.
#pragma once

#include <QString>

#include "components/network_engine.h"

namespace network_engine {

/// Reaches a host registered at the identity's relay and returns the joined socket, ready for
/// the login, within timeout_ms in all. Throws SecurityError with a Turkish text when the host
/// is not there.
socket_platform::NativeSocket connect_through_relay(
    const ConnectRequest &request, const QString &device_id, int timeout_ms);
/// The relay an identity uses: its relay host, or this machine's own relay when none is set.
QString relay_host_of(const crypto_protocol::DeviceIdentity &identity);

} // namespace network_engine
