// WebSessionTokens - the login tokens of the local web console. A token is 256 random bits;
// only its SHA-256 is kept, so a lookup's timing says nothing about the token. Each token has
// its own anti-forgery value that every request must repeat, and belongs to one generation of
// the key lock: once the lock has been set again, it is over. Thread-safe.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>

#include <QByteArray>
#include <QHash>

namespace network_engine {

class WebSessionTokens
{
public:
    using Clock = std::chrono::steady_clock;

    /// Tokens held at once; a new login beyond this ends the oldest one.
    static constexpr int MAX_TOKENS = 16;

    WebSessionTokens(std::chrono::seconds idle, std::chrono::seconds max_age);

    struct Issued
    {
        QByteArray token; ///< 64 hex digits, for the cookie
        QByteArray csrf; ///< 64 hex digits, for the page's state changes
    };
    /// lock_generation: the identity's key_lock_generation() read before the password check.
    Issued issue(quint64 lock_generation, Clock::time_point now = Clock::now());
    /// The anti-forgery value of a live token (and its use refreshes it); no value for an
    /// unknown, expired or ended token, or one of an earlier lock generation.
    std::optional<QByteArray> csrf_for(
        const QByteArray &token, quint64 lock_generation, Clock::time_point now = Clock::now());
    void revoke(const QByteArray &token);
    void clear();

private:
    struct Entry
    {
        QByteArray csrf;
        quint64 lock_generation = 0;
        Clock::time_point created;
        Clock::time_point last_used;
    };
    bool expired(const Entry &e, Clock::time_point now) const;
    void drop_expired(Clock::time_point now);

    const std::chrono::seconds m_idle;
    const std::chrono::seconds m_max_age;
    std::mutex m_mutex;
    QHash<QByteArray, Entry> m_entries; // SHA-256 of the token -> entry
};

} // namespace network_engine
