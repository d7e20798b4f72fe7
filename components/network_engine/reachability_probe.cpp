#include <unistd.h>

#include "components/network_engine.h"
#include "components/network_engine/line_socket.h"

namespace network_engine {

bool probe_device_online(const QString &host, int port, double timeout)
{
    if (host.trimmed().isEmpty() || port <= 0 || port > 65535 || !(timeout > 0))
        return false;
    const int fd = connect_tcp_within(host.trimmed(), port, std::max(1, int(timeout * 1000)));
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace network_engine
