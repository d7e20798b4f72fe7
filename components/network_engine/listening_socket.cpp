#include "components/network_engine/listening_socket.h"

namespace network_engine {

namespace sp = socket_platform;

namespace {

constexpr int BACKLOG = 32;
constexpr int IDLE_MS = 1000;

} // namespace

ListeningSocket::~ListeningSocket()
{
    close();
}

ListeningSocket::Opened ListeningSocket::open(const QString &host, int port)
{
    sp::UniqueSocket s =
        port > 0 && port <= 65535 ? sp::listen_tcp4(host, port, BACKLOG) : sp::UniqueSocket();
    if (!s)
        s = sp::listen_tcp4(host, 0, BACKLOG);
    if (!s)
        return Opened::AddressUnavailable;
    if (!m_wake.open())
        return Opened::NoWakeSignal;
    m_port = sp::local_port(s.get());
    m_socket = std::move(s);
    m_stopped = false;
    return Opened::Listening;
}

void ListeningSocket::serve(
    const std::function<void(Connection &&)> &on_connection, const std::function<void()> &on_idle)
{
    while (!m_stopped.load()) {
        sp::PollEntry fds[2] = {
            {m_socket.get(), sp::READABLE, 0}, {m_wake.waitable(), sp::READABLE, 0}};
        if (sp::poll_sockets(fds, 2, IDLE_MS) <= 0) {
            on_idle();
            continue;
        }
        if (fds[1].revents & sp::READABLE)
            break;
        Connection c = sp::accept_connection(m_socket.get());
        if (c.socket)
            on_connection(std::move(c));
        else
            on_idle();
    }
}

void ListeningSocket::stop() noexcept
{
    m_stopped = true;
    m_wake.wake();
}

void ListeningSocket::close() noexcept
{
    m_socket.reset();
    m_wake.close();
    m_port = 0;
}

} // namespace network_engine
