#include "components/network_engine/web_connection_budget.h"

namespace network_engine {

namespace sp = socket_platform;

WebConnectionBudget::WebConnectionBudget(
    int max_connections, std::chrono::milliseconds request_deadline)
    : m_max(max_connections)
    , m_deadline(request_deadline)
{
}

WebConnectionBudget::~WebConnectionBudget()
{
    for (const Connection &c : m_connections)
        sp::close_socket(c.fd);
}

std::list<WebConnectionBudget::Connection>::iterator WebConnectionBudget::find(quint64 key)
{
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if (it->key == key)
            return it;
    }
    return m_connections.end();
}

void WebConnectionBudget::cut_off(Connection &c)
{
    // The library notices at its next read or write and closes the connection itself.
    if (!c.cut)
        sp::shutdown_both(c.fd);
    c.cut = true;
}

quint64 WebConnectionBudget::opened(sp::NativeSocket fd, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Connection c;
    c.key = m_next_key++;
    // A descriptor of our own: the library's may be closed and its number reused while we
    // still hold this one, and shutting that down would hit a stranger's socket.
    c.fd = fd != sp::NO_SOCKET ? sp::duplicate_socket(fd) : sp::NO_SOCKET;
    c.request_started = now;
    int live = 0;
    for (const Connection &o : m_connections)
        live += o.cut ? 0 : 1;
    if (live >= m_max) {
        // Oldest first: the list is in the order opened, and a waiting connection's clock only
        // moves forward.
        Connection *oldest_waiting = nullptr;
        for (Connection &o : m_connections) {
            if (!o.cut && !o.answering
                && (!oldest_waiting || o.request_started < oldest_waiting->request_started))
                oldest_waiting = &o;
        }
        if (oldest_waiting)
            cut_off(*oldest_waiting);
        else
            cut_off(c);
    }
    m_connections.push_back(c);
    return c.key;
}

void WebConnectionBudget::answering(quint64 key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = find(key);
    if (it != m_connections.end())
        it->answering = true;
}

void WebConnectionBudget::answered(quint64 key, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = find(key);
    if (it == m_connections.end())
        return;
    it->answering = false;
    it->request_started = now;
}

void WebConnectionBudget::closed(quint64 key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = find(key);
    if (it == m_connections.end())
        return;
    sp::close_socket(it->fd);
    m_connections.erase(it);
}

void WebConnectionBudget::expire(Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Connection &c : m_connections) {
        if (now - c.request_started >= m_deadline)
            cut_off(c);
    }
}

} // namespace network_engine
