#include <cerrno>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "components/network_engine.h"

namespace network_engine {

namespace {

// Connects one address without blocking beyond the time left; true when the handshake completes.
bool connect_within(const addrinfo *ai, int timeout_ms)
{
    const int fd =
        ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0)
        return false;
    bool ok = ::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0;
    if (!ok && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, timeout_ms) == 1) {
            int err = 0;
            socklen_t len = sizeof err;
            ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

bool probe_device_online(const QString &host, int port, double timeout)
{
    if (host.trimmed().isEmpty() || port <= 0 || port > 65535 || !(timeout > 0))
        return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo *list = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (::getaddrinfo(host.trimmed().toUtf8().constData(), service.constData(), &hints, &list) != 0)
        return false;
    const int timeout_ms = std::max(1, int(timeout * 1000));
    bool online = false;
    for (const addrinfo *ai = list; ai && !online; ai = ai->ai_next)
        online = connect_within(ai, timeout_ms);
    ::freeaddrinfo(list);
    return online;
}

} // namespace network_engine
