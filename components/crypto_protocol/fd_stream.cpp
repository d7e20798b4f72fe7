#include "components/crypto_protocol/fd_stream.h"

#include <cerrno>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "components/crypto_protocol/error_texts.h"

namespace crypto_protocol {

FdStream::FdStream(int fd)
    : m_fd(fd)
{
    // Input events are small frames that must leave at once; Nagle would hold each behind the
    // previous frame's acknowledgement. Not a TCP socket (a socketpair): nothing to set.
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

FdStream::~FdStream()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void FdStream::wait_ready(short events, const Deadline &deadline)
{
    if (!deadline)
        return;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            *deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            throw security_error(ErrorReason::Timeout);
        pollfd p{m_fd, events, 0};
        const int r = ::poll(&p, 1, int(left.count()));
        if (r > 0)
            return; // readable, writable or hung up: the read or write reports which
        if (r < 0 && errno != EINTR)
            throw security_error(ErrorReason::ConnectionLost);
    }
}

void FdStream::read_exact(void *buf, size_t len, const Deadline &deadline)
{
    auto *p = static_cast<char *>(buf);
    while (len > 0) {
        wait_ready(POLLIN, deadline);
        const ssize_t n = ::recv(m_fd, p, len, 0);
        if (n > 0) {
            p += n;
            len -= size_t(n);
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            throw security_error(ErrorReason::ConnectionLost);
        }
    }
}

size_t FdStream::send_some(const char *p, size_t len, const Deadline &deadline)
{
    // With a deadline the write must not block past it, so it never waits inside send().
    const int flags = MSG_NOSIGNAL | (deadline ? MSG_DONTWAIT : 0);
    wait_ready(POLLOUT, deadline);
    const ssize_t n = ::send(m_fd, p, len, flags);
    if (n > 0)
        return size_t(n);
    if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
        throw security_error(ErrorReason::ConnectionLost);
    return 0;
}

void FdStream::write_all(const void *buf, size_t len, const Deadline &deadline)
{
    const auto *p = static_cast<const char *>(buf);
    while (len > 0) {
        const size_t n = send_some(p, len, deadline);
        p += n;
        len -= n;
    }
}

void FdStream::write_all_while_moving(
    const void *buf, size_t len, std::chrono::milliseconds stall_limit)
{
    const auto *p = static_cast<const char *>(buf);
    auto deadline = std::chrono::steady_clock::now() + stall_limit;
    while (len > 0) {
        const size_t n = send_some(p, len, deadline);
        if (n > 0)
            deadline = std::chrono::steady_clock::now() + stall_limit;
        p += n;
        len -= n;
    }
}

void FdStream::shutdown() noexcept
{
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

} // namespace crypto_protocol
