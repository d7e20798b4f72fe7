#include "components/socket_platform.h"

namespace socket_platform {

bool WakeSignal::open()
{
    std::optional<SocketPair> pair = connected_pair();
    // Neither end ever waits: a wake-up while one is pending adds nothing, and draining stops
    // at the last byte.
    if (!pair || !set_non_blocking(pair->first.get(), true)
        || !set_non_blocking(pair->second.get(), true))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_read = std::move(pair->first);
    m_write = std::move(pair->second);
    return true;
}

void WakeSignal::close() noexcept
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_write.reset();
    m_read.reset();
}

void WakeSignal::wake() noexcept
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_write) {
        const char b = 1;
        send(m_write.get(), &b, 1, SendMode::NoWait);
    }
}

void WakeSignal::drain() noexcept
{
    char sink[64];
    while (receive(m_read.get(), sink, sizeof sink) > 0) { }
}

} // namespace socket_platform
