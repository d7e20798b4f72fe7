// Sockets on Linux: BSD sockets, poll(2) and descriptors closed on exec.
#include <cerrno>
#include <iterator>
#include <vector>

#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include "components/socket_platform/socket_calls.h"

namespace socket_platform {

bool start_up()
{
    return true;
}

NativeSocket open_socket(int family, int type, int protocol)
{
    return ::socket(family, type | SOCK_CLOEXEC, protocol);
}

void close_socket(NativeSocket s) noexcept
{
    if (s != NO_SOCKET)
        ::close(s);
}

void shutdown_both(NativeSocket s) noexcept
{
    if (s != NO_SOCKET)
        ::shutdown(s, SHUT_RDWR);
}

void shutdown_sending(NativeSocket s) noexcept
{
    if (s != NO_SOCKET)
        ::shutdown(s, SHUT_WR);
}

NativeSocket duplicate_socket(NativeSocket s)
{
    return ::fcntl(s, F_DUPFD_CLOEXEC, 0);
}

bool set_non_blocking(NativeSocket s, bool on)
{
    const int flags = ::fcntl(s, F_GETFL);
    return flags >= 0 && ::fcntl(s, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) == 0;
}

void set_no_delay(NativeSocket s)
{
    const int one = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

SocketError last_error()
{
    switch (errno) {
    case 0:
        return SocketError::None;
    case EINTR:
        return SocketError::Interrupted;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
        return SocketError::WouldBlock;
    default:
        return SocketError::Other;
    }
}

int poll_sockets(PollEntry *entries, std::size_t count, int timeout_ms)
{
    // Callers wait on one or two sockets, often once per byte read: no allocation for those.
    pollfd few[4];
    std::vector<pollfd> many;
    pollfd *fds = few;
    if (count > std::size(few)) {
        many.resize(count);
        fds = many.data();
    }
    for (std::size_t i = 0; i < count; ++i) {
        fds[i].fd = entries[i].socket;
        fds[i].revents = 0;
        fds[i].events = short(((entries[i].events & READABLE) ? POLLIN : 0)
            | ((entries[i].events & WRITABLE) ? POLLOUT : 0));
    }
    const int ready = ::poll(fds, nfds_t(count), timeout_ms < 0 ? -1 : timeout_ms);
    for (std::size_t i = 0; i < count; ++i) {
        const short r = fds[i].revents;
        entries[i].revents = short(((r & POLLIN) ? READABLE : 0) | ((r & POLLOUT) ? WRITABLE : 0)
            | ((r & POLLHUP) ? HUNG_UP : 0) | ((r & (POLLERR | POLLNVAL)) ? FAILED : 0));
    }
    return ready;
}

std::ptrdiff_t receive(NativeSocket s, void *buf, std::size_t len)
{
    return ::recv(s, buf, len, 0);
}

std::ptrdiff_t send(NativeSocket s, const void *buf, std::size_t len, SendMode mode)
{
    return ::send(s, buf, len, MSG_NOSIGNAL | (mode == SendMode::NoWait ? MSG_DONTWAIT : 0));
}

std::optional<SocketPair> connected_pair()
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return std::nullopt;
    return SocketPair{UniqueSocket(fds[0]), UniqueSocket(fds[1])};
}

void claim_listen_address(NativeSocket s)
{
    // Linux never lets a second listener bind a live address; this only lets a restart bind
    // while old connections linger in TIME_WAIT.
    const int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

bool share_datagram_port(NativeSocket s)
{
    const int on = 1;
    return ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0;
}

const int RECEIVE_NOW_FLAGS = MSG_DONTWAIT;

bool prepare_datagram_socket(NativeSocket)
{
    return true; // RECEIVE_NOW_FLAGS asks for no waiting per call
}

bool connect_within(NativeSocket s, const sockaddr *addr, socklen_t len, int timeout_ms)
{
    if (!set_non_blocking(s, true))
        return false;
    bool ok = ::connect(s, addr, len) == 0;
    if (!ok && errno == EINPROGRESS) {
        pollfd p{s, POLLOUT, 0};
        int err = 0;
        socklen_t err_len = sizeof err;
        ok = ::poll(&p, 1, timeout_ms) == 1
            && ::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &err_len) == 0 && err == 0;
    }
    return ok && set_non_blocking(s, false);
}

NativeSocket accept_from(NativeSocket listener, sockaddr_storage &from)
{
    socklen_t len = sizeof from;
    return ::accept4(listener, reinterpret_cast<sockaddr *>(&from), &len, SOCK_CLOEXEC);
}

} // namespace socket_platform
