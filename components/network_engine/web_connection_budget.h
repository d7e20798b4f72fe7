// WebConnectionBudget - the local web console's connections, so that no local process can lock
// the browser out. Every request has one deadline from its first byte to its answer, which
// trickled bytes do not renew. A connection past the limit cuts off the oldest one that is
// still waiting for its request, so a new browser connection always finds a place; only when
// every connection is being answered is the newcomer turned away. Sockets are cut with
// shutdown() on a descriptor of our own, never the HTTP library's. Thread-safe.
#pragma once

#include <chrono>
#include <list>
#include <mutex>

#include <QtGlobal>

#include "components/socket_platform.h"

namespace network_engine {

class WebConnectionBudget
{
public:
    using Clock = std::chrono::steady_clock;

    WebConnectionBudget(int max_connections, std::chrono::milliseconds request_deadline);
    /// Closes the descriptors still held.
    ~WebConnectionBudget();
    WebConnectionBudget(const WebConnectionBudget &) = delete;
    WebConnectionBudget &operator=(const WebConnectionBudget &) = delete;

    /// A connection was accepted on fd; its first request's clock starts. Returns the key of
    /// the connection for the calls below.
    quint64 opened(socket_platform::NativeSocket fd, Clock::time_point now = Clock::now());
    /// The whole request has arrived and is being answered: it is no longer cut off to make
    /// room, only at its deadline.
    void answering(quint64 key);
    /// The answer went out; the clock of the next request on the connection starts.
    void answered(quint64 key, Clock::time_point now = Clock::now());
    void closed(quint64 key);
    /// Cuts off every connection whose request has run past its deadline.
    void expire(Clock::time_point now = Clock::now());

private:
    struct Connection
    {
        quint64 key = 0;
        // Our own descriptor of the socket.
        socket_platform::NativeSocket fd = socket_platform::NO_SOCKET;
        Clock::time_point request_started;
        bool answering = false;
        bool cut = false;
    };
    std::list<Connection>::iterator find(quint64 key);
    static void cut_off(Connection &c);

    const int m_max;
    const std::chrono::milliseconds m_deadline;
    std::mutex m_mutex;
    std::list<Connection> m_connections; // in the order opened
    quint64 m_next_key = 1;
};

} // namespace network_engine
