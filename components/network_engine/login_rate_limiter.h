// LoginRateLimiter - slows down password guessing without handing guessers a way to lock the
// owner out. Per peer address: lock-outs that grow and decay again. Across all addresses: a
// budget of recent failures; past it, every check from an address that has never logged in
// here waits a few seconds first. Nothing a stranger does switches a password off for
// everyone. Attempts are charged before the host offers the password exchange, so guesses
// raced in parallel count as much as guesses in a row.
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

    /// Attempts (failed or still running) from one address within WINDOW that lock it out.
    static constexpr int FAILURES_PER_WINDOW = 5;
    static constexpr std::chrono::seconds WINDOW{60};
    static constexpr std::chrono::seconds FIRST_LOCKOUT{30};
    static constexpr std::chrono::seconds MAX_LOCKOUT{15 * 60};
    /// Each lock-out doubles the next one; every quiet hour after a lock-out halves it again.
    static constexpr std::chrono::seconds ESCALATION_DECAY{60 * 60};
    /// Failed checks from all addresses together (those still running count too) past which
    /// every check from an address that has not logged in before waits CHECK_DELAY; one
    /// failure is forgiven every BUDGET_DECAY.
    static constexpr int OVERALL_BUDGET = 20;
    static constexpr std::chrono::seconds BUDGET_DECAY{3 * 60};
    static constexpr std::chrono::milliseconds CHECK_DELAY{3000};
    /// Addresses remembered for having logged in; the least recent goes first.
    static constexpr int MAX_TRUSTED_ADDRESSES = 256;

    /// One charged login attempt, from charge() to settle().
    struct Charge
    {
        QString address;
        /// False: the address is locked out or has used its window; nothing was charged.
        bool granted = false;
        /// True when a password will be checked and the attempt counts.
        bool counted = false;
        /// How long the host waits before it checks this attempt.
        std::chrono::milliseconds delay{0};
    };

    /// Charges one attempt before the password exchange starts. checked: whether the host
    /// has any password to check; without one nothing is charged.
    Charge charge(const QString &address, bool checked, Clock::time_point now = Clock::now());
    /// Ends a charged attempt. A failure stays counted; a success only takes back its own
    /// charge, so it never erases earlier failures or the growing lock-out, and it marks the
    /// address as one that logged in. Returns true when the failure locked the address out.
    bool settle(const Charge &charge, bool success, Clock::time_point now = Clock::now());

    /// Whether a login attempt from this address may go ahead now.
    bool allowed(const QString &address, Clock::time_point now = Clock::now());
    /// Remaining lock-out for the address, zero when none.
    std::chrono::seconds lockout_left(const QString &address, Clock::time_point now = Clock::now());

private:
    struct Peer
    {
        QVector<Clock::time_point> failures;
        int in_flight = 0;
        Clock::time_point locked_until{};
        int strikes = 0; // lock-outs not yet forgiven
        Clock::time_point calm_since{};
    };

    static void forget_old(Peer &peer, Clock::time_point now);
    static void lock_out(Peer &peer, Clock::time_point now);
    void drain_overall(Clock::time_point now);
    void prune_calm_peers(Clock::time_point now);
    void trust(const QString &address, Clock::time_point now);

    mutable std::mutex m_mutex;
    QHash<QString, Peer> m_peers;
    QHash<QString, Clock::time_point> m_trusted; // address -> its last login
    int m_failures = 0;
    int m_in_flight = 0;
    Clock::time_point m_drained{};
};

} // namespace network_engine
