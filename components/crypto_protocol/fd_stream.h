// FdStream - exact reads and whole writes on a connected blocking socket, optionally bounded
// by a deadline. Owns the descriptor. Reads and writes may run on different threads;
// shutdown() from any thread wakes both at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

#include "components/socket_platform.h"

namespace crypto_protocol {

class FdStream
{
public:
    using Deadline = std::optional<std::chrono::steady_clock::time_point>;

    explicit FdStream(socket_platform::NativeSocket fd);
    FdStream(const FdStream &) = delete;
    FdStream &operator=(const FdStream &) = delete;

    /// Fills buf or throws SecurityError (connection lost, or time-out at the deadline).
    void read_exact(void *buf, size_t len, const Deadline &deadline = std::nullopt);
    /// Writes all of buf or throws SecurityError.
    void write_all(const void *buf, size_t len, const Deadline &deadline = std::nullopt);
    /// Writes all of buf, however long that takes while the peer keeps taking bytes; throws
    /// SecurityError (time-out) when it takes none for stall_limit.
    void write_all_while_moving(const void *buf, size_t len, std::chrono::milliseconds stall_limit);
    /// Shuts both directions down; the socket stays open until destruction, so a thread still
    /// inside read or write never sees it reused.
    void shutdown() noexcept;

private:
    /// An interrupted call, or one that found nothing to do yet: worth another try.
    static bool retryable(socket_platform::SocketError error);
    void wait_ready(short events, const Deadline &deadline);
    /// Waits for room and sends what fits; returns the bytes sent (0 when interrupted).
    size_t send_some(const char *p, size_t len, const Deadline &deadline);

    socket_platform::UniqueSocket m_socket;
};

} // namespace crypto_protocol
