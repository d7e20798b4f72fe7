#include "components/network_engine.h"
#include "components/socket_platform.h"

namespace network_engine {

bool probe_device_online(const QString &host, int port, double timeout)
{
    if (host.trimmed().isEmpty() || port <= 0 || port > 65535 || !(timeout > 0))
        return false;
    return bool(
        socket_platform::connect_tcp(host.trimmed(), port, std::max(1, int(timeout * 1000))));
}

} // namespace network_engine
