#include "components/network_engine/login_rate_limiter.h"

#include <algorithm>

namespace network_engine {

namespace {

// Past this many remembered addresses, the calm ones are dropped: a sender that rotates its
// source address must not make the table grow without bound.
constexpr int PRUNE_ABOVE_PEERS = 1024;
constexpr int MAX_STRIKES = 8;

} // namespace

void LoginRateLimiter::forget_old(Peer &peer, Clock::time_point now)
{
    peer.failures.erase(std::remove_if(peer.failures.begin(), peer.failures.end(),
                            [&](Clock::time_point t) {
                                return now - t >= WINDOW;
                            }),
        peer.failures.end());
    // Forgiveness counts from the end of the last lock-out, one strike per quiet period.
    while (
        peer.strikes > 0 && now >= peer.locked_until && now - peer.calm_since >= ESCALATION_DECAY) {
        --peer.strikes;
        peer.calm_since += ESCALATION_DECAY;
    }
}

void LoginRateLimiter::lock_out(Peer &peer, Clock::time_point now)
{
    const std::chrono::seconds length = std::min(MAX_LOCKOUT, FIRST_LOCKOUT * (1 << peer.strikes));
    peer.strikes = std::min(MAX_STRIKES, peer.strikes + 1);
    peer.locked_until = now + length;
    peer.calm_since = peer.locked_until;
    peer.failures.clear();
}

void LoginRateLimiter::drain_overall(Clock::time_point now)
{
    if (m_failures == 0) {
        m_drained = now;
        return;
    }
    const auto steps = (now - m_drained) / BUDGET_DECAY;
    const int forgiven = int(std::min<decltype(steps)>(steps, m_failures));
    m_failures -= forgiven;
    m_drained += forgiven * BUDGET_DECAY;
}

void LoginRateLimiter::trust(const QString &address, Clock::time_point now)
{
    if (!m_trusted.contains(address) && m_trusted.size() >= MAX_TRUSTED_ADDRESSES) {
        auto least_recent = m_trusted.begin();
        for (auto it = m_trusted.begin(); it != m_trusted.end(); ++it) {
            if (it.value() < least_recent.value())
                least_recent = it;
        }
        m_trusted.erase(least_recent);
    }
    m_trusted.insert(address, now);
}

void LoginRateLimiter::prune_calm_peers(Clock::time_point now)
{
    if (m_peers.size() <= PRUNE_ABOVE_PEERS)
        return;
    for (auto it = m_peers.begin(); it != m_peers.end();) {
        forget_old(*it, now);
        const bool calm = it->failures.isEmpty() && it->in_flight == 0 && it->strikes == 0
            && it->locked_until <= now;
        it = calm ? m_peers.erase(it) : std::next(it);
    }
}

LoginRateLimiter::Charge LoginRateLimiter::charge(
    const QString &address, bool checked, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    prune_calm_peers(now);
    Charge c;
    c.address = address;
    Peer &peer = m_peers[address];
    forget_old(peer, now);
    if (peer.locked_until > now || peer.failures.size() + peer.in_flight >= FAILURES_PER_WINDOW)
        return c;
    c.granted = true;
    if (!checked)
        return c; // nothing will be checked, so nothing is charged
    c.counted = true;
    drain_overall(now);
    // Past the budget guessing is slowed for everyone but the addresses that have shown they
    // know a password; nobody is refused for what others did.
    if (m_failures + m_in_flight >= OVERALL_BUDGET && !m_trusted.contains(address))
        c.delay = CHECK_DELAY;
    ++peer.in_flight;
    ++m_in_flight;
    return c;
}

bool LoginRateLimiter::settle(const Charge &c, bool success, Clock::time_point now)
{
    if (!c.counted)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_in_flight = std::max(0, m_in_flight - 1);
    drain_overall(now);
    Peer &peer = m_peers[c.address];
    peer.in_flight = std::max(0, peer.in_flight - 1);
    if (success) {
        trust(c.address, now);
        return false;
    }
    ++m_failures;
    forget_old(peer, now);
    peer.failures.append(now);
    if (peer.failures.size() < FAILURES_PER_WINDOW)
        return false;
    lock_out(peer, now);
    return true;
}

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

} // namespace network_engine
