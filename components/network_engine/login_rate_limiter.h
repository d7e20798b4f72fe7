// LoginRateLimiter - slows down password guessing: per peer address with lock-outs that grow
// and decay again, for the temporary session password as a whole until it is renewed, and for
// the unattended password across all addresses. Attempts are charged before the host offers
// the password exchange, so guesses raced in parallel count as much as guesses in a row.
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
    /// Failed logins, from all addresses, after which the temporary password is no longer
    /// accepted until a new one is set.
    static constexpr int SESSION_PASSWORD_BUDGET = 20;
    /// Failed unattended-password checks, from all addresses, that may be outstanding; one is
    /// forgiven every UNATTENDED_DECAY.
    static constexpr int UNATTENDED_BUDGET = 20;
    static constexpr std::chrono::seconds UNATTENDED_DECAY{3 * 60};

    /// One charged login attempt, from charge() to settle().
    struct Charge
    {
        QString address;
        /// False: the address is locked out or has used its window; nothing was charged.
        bool granted = false;
        /// The secrets the host may offer in this attempt.
        bool session = false;
        bool unattended = false;
        /// A secret was asked for but its budget is spent.
        bool session_retired = false;
        bool unattended_withheld = false;
        int session_generation = 0;
    };

    /// Charges one attempt before the password exchange starts. want_*: the secrets the host
    /// would offer; the answer says which of them are still within their budgets.
    Charge charge(const QString &address, bool want_session, bool want_unattended,
        Clock::time_point now = Clock::now());
    /// Ends a charged attempt. A failure stays counted; a success only takes back its own
    /// charge, so it never erases earlier failures or the growing lock-out. Returns true when
    /// the failure locked the address out.
    bool settle(const Charge &charge, bool success, Clock::time_point now = Clock::now());

    /// Whether a login attempt from this address may go ahead now.
    bool allowed(const QString &address, Clock::time_point now = Clock::now());
    /// Remaining lock-out for the address, zero when none.
    std::chrono::seconds lockout_left(const QString &address, Clock::time_point now = Clock::now());
    /// Whether the temporary password may still be tried.
    bool session_password_usable() const;
    /// A new temporary password starts a fresh budget.
    void session_password_renewed();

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
    void drain_unattended(Clock::time_point now);
    void prune_calm_peers(Clock::time_point now);

    mutable std::mutex m_mutex;
    QHash<QString, Peer> m_peers;
    int m_session_failures = 0;
    int m_session_in_flight = 0;
    int m_session_generation = 0;
    int m_unattended_failures = 0;
    int m_unattended_in_flight = 0;
    Clock::time_point m_unattended_drained{};
};

} // namespace network_engine
