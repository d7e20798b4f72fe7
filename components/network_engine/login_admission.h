// LoginAdmission - who gets one of the host's places for logins in progress. The places are
// shared fairly between peer addresses: a new login may only cut off one from an address
// that holds more places than its own, so a flood from many addresses always leaves room for
// a real login from another. It also bounds how often one address may connect. Not
// thread-safe: the host server calls it under its connections lock.
#pragma once

#include <chrono>

#include <QHash>
#include <QString>
#include <QVector>

namespace network_engine {

class LoginAdmission
{
public:
    using Clock = std::chrono::steady_clock;

    /// Logins in progress at once, and from one peer address.
    static constexpr int MAX_PENDING_LOGINS = 16;
    static constexpr int MAX_PENDING_PER_ADDRESS = 2;
    /// Connections one address may open within a second; more are closed as they arrive.
    static constexpr int MAX_CONNECTS_PER_SECOND = 8;

    /// Counts a new connection from address; false when the address has opened its share of
    /// connections within the current second.
    bool take_connection(const QString &address, Clock::time_point now = Clock::now());

    /// pending: the peer address of every login in progress, oldest first. Returns the
    /// positions of the logins to cut off so that one more from newcomer fits: first the
    /// newcomer's own oldest ones past its per-address share, then, while all places are
    /// taken, the oldest login of the busiest address, as long as that address holds more
    /// than the newcomer's; otherwise the newcomer's own oldest.
    static QVector<int> make_room(const QVector<QString> &pending, const QString &newcomer);

private:
    struct Second
    {
        Clock::time_point start;
        int connections = 0;
    };
    QHash<QString, Second> m_recent;
};

} // namespace network_engine
