// LoginRateLimiter - slows down password guessing: per peer address, and for the temporary
// session password as a whole until it is renewed.
#pragma once

#include <chrono>
#include <mutex>

#include <QHash>
#include <QString>
#include <QVector>

namespace network_engine {

class LoginRateLimiter
{
public:
    using Clock = std::chrono::steady_clock;

    /// Failures from one address within WINDOW that lock that address out.
    static constexpr int FAILURES_PER_WINDOW = 5;
    static constexpr std::chrono::seconds WINDOW{60};
    static constexpr std::chrono::seconds FIRST_LOCKOUT{30};
    static constexpr std::chrono::seconds MAX_LOCKOUT{15 * 60};
    /// Failed logins, from all addresses, after which the temporary password is no longer
    /// accepted until a new one is set.
    static constexpr int SESSION_PASSWORD_BUDGET = 20;

    /// Whether a login attempt from this address may go ahead now.
    bool allowed(const QString &address, Clock::time_point now = Clock::now());
    /// Remaining lock-out for the address, zero when none.
    std::chrono::seconds lockout_left(const QString &address, Clock::time_point now = Clock::now());
    /// Records a failure; returns true when it locked the address out.
    bool record_failure(const QString &address, Clock::time_point now = Clock::now());
    /// A success clears the address's failures.
    void record_success(const QString &address);
    /// Whether the temporary password may still be tried.
    bool session_password_usable() const;
    /// A new temporary password starts a fresh budget.
    void session_password_renewed();

private:
    struct Peer
    {
        QVector<Clock::time_point> failures;
        Clock::time_point locked_until{};
        std::chrono::seconds next_lockout = FIRST_LOCKOUT;
    };

    mutable std::mutex m_mutex;
    QHash<QString, Peer> m_peers;
    int m_session_failures = 0;
};

} // namespace network_engine
