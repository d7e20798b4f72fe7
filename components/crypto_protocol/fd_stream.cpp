#include "components/crypto_protocol/fd_stream.h"

#include "components/crypto_protocol/error_texts.h"

namespace crypto_protocol {

namespace sp = socket_platform;

FdStream::FdStream(sp::NativeSocket fd)
    : m_socket(fd)
{
    // Input events are small frames that must leave at once; Nagle would hold each behind the
    // previous frame's acknowledgement. Not a TCP socket (a socketpair): nothing to set.
    sp::set_no_delay(fd);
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
        sp::PollEntry p{m_socket.get(), events, 0};
        const int r = sp::poll_sockets(&p, 1, int(left.count()));
        if (r > 0)
            return; // readable, writable or hung up: the read or write reports which
        if (r < 0 && sp::last_error() != sp::SocketError::Interrupted)
            throw security_error(ErrorReason::ConnectionLost);
    }
}

void FdStream::read_exact(void *buf, size_t len, const Deadline &deadline)
{
    auto *p = static_cast<char *>(buf);
    while (len > 0) {
        wait_ready(sp::READABLE, deadline);
        const std::ptrdiff_t n = sp::receive(m_socket.get(), p, len);
        if (n > 0) {
            p += n;
            len -= size_t(n);
        } else if (n == 0 || !retryable(sp::last_error())) {
            throw security_error(ErrorReason::ConnectionLost);
        }
    }
}

size_t FdStream::send_some(const char *p, size_t len, const Deadline &deadline)
{
    // With a deadline the write must not block past it, so it never waits inside send().
    wait_ready(sp::WRITABLE, deadline);
    const std::ptrdiff_t n =
        sp::send(m_socket.get(), p, len, deadline ? sp::SendMode::NoWait : sp::SendMode::Wait);
    if (n > 0)
        return size_t(n);
    if (n < 0 && !retryable(sp::last_error()))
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
    sp::shutdown_both(m_socket.get());
}

bool FdStream::retryable(socket_platform::SocketError error)
{
    return error == sp::SocketError::Interrupted || error == sp::SocketError::WouldBlock;
}

} // namespace crypto_protocol
