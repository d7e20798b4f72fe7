// ListeningSocket - a listening TCP socket with its accept loop: serve() hands each new
// connection on, on the thread that runs it, until stop() is called from any other thread.
#pragma once

#include <atomic>
#include <functional>

#include <QString>

#include "components/socket_platform.h"

namespace network_engine {

class ListeningSocket
{
public:
    enum class Opened { Listening, AddressUnavailable, NoWakeSignal };
    using Connection = socket_platform::Accepted;

    ListeningSocket() = default;
    ~ListeningSocket();
    ListeningSocket(const ListeningSocket &) = delete;
    ListeningSocket &operator=(const ListeningSocket &) = delete;

    /// Listens on the IPv4 address host at port, or on a free port when that one cannot be had.
    Opened open(const QString &host, int port);
    /// The port listened on, 0 when closed.
    int port() const { return m_port; }
    /// Accepts until stop(): on_connection gets each connection, on_idle runs after every
    /// second without one and after a connection that could not be taken.
    void serve(const std::function<void(Connection &&)> &on_connection,
        const std::function<void()> &on_idle);
    /// Ends serve() at once, whichever thread runs it; it ends at once if it starts later.
    void stop() noexcept;
    /// Closes the socket once serve() has returned.
    void close() noexcept;

private:
    socket_platform::UniqueSocket m_socket;
    socket_platform::WakeSignal m_wake;
    std::atomic<bool> m_stopped{false};
    int m_port = 0;
};

} // namespace network_engine
