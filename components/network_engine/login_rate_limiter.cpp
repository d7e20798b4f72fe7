#include "components/network_engine/login_rate_limiter.h"

#include <algorithm>

namespace network_engine {

bool LoginRateLimiter::allowed(const QString &address, Clock::time_point now)
{
    return lockout_left(address, now).count() == 0;
}

std::chrono::seconds LoginRateLimiter::lockout_left(const QString &address, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_peers.constFind(address);
    if (it == m_peers.constEnd() || it->locked_until <= now)
        return std::chrono::seconds(0);
    return std::chrono::ceil<std::chrono::seconds>(it->locked_until - now);
}

bool LoginRateLimiter::record_failure(const QString &address, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_session_failures;
    Peer &peer = m_peers[address];
    peer.failures.erase(std::remove_if(peer.failures.begin(), peer.failures.end(),
                            [&](Clock::time_point t) {
                                return now - t >= WINDOW;
                            }),
        peer.failures.end());
    peer.failures.append(now);
    if (peer.failures.size() < FAILURES_PER_WINDOW)
        return false;
    // Each lock-out doubles the next one, so a patient guesser gains nothing by waiting.
    peer.locked_until = now + peer.next_lockout;
    peer.next_lockout = std::min(MAX_LOCKOUT, peer.next_lockout * 2);
    peer.failures.clear();
    return true;
}

void LoginRateLimiter::record_success(const QString &address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_peers.remove(address);
}

bool LoginRateLimiter::session_password_usable() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_session_failures < SESSION_PASSWORD_BUDGET;
}

void LoginRateLimiter::session_password_renewed()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_session_failures = 0;
}

} // namespace network_engine
