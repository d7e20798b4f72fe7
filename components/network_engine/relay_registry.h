// RelayRegistry - the relay's book of who is registered, who waits to be joined and which
// address each socket is charged to, with the limits that keep one source address from
// crowding out every other. Not thread-safe: the relay calls it under its own mutex.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include "components/network_engine.h"

namespace network_engine {

using socket_platform::NativeSocket;

/// One host's registration line.
struct RelayHost
{
    NativeSocket fd = socket_platform::NO_SOCKET;
    /// The decoded Ed25519 key: a registration belongs to its key, not to the ID it claims.
    QByteArray public_key;
    QString source;
    std::mutex write_mutex; // serialises lines written on fd, and guards fd itself
};

/// One operator waiting for its host to take the connection.
struct RelayJoin
{
    QString device_id;
    QString source;
    quint64 order = 0; // set by the registry; lower is older
    std::mutex mutex; // guards the two fields below
    std::condition_variable ready;
    NativeSocket host_fd = socket_platform::NO_SOCKET;
    bool evicted = false;
};

class RelayRegistry
{
public:
    /// Sockets open at once, and what one source address may hold of them.
    static constexpr int MAX_CONNECTIONS = R17RelayServer::MAX_CONNECTIONS;
    static constexpr int MAX_CONNECTIONS_PER_ADDRESS = MAX_CONNECTIONS / 4;
    /// Live registrations from one source address (many hosts may share one NAT address).
    static constexpr int MAX_REGISTRATIONS_PER_ADDRESS = 16;
    /// Joins from one operator address waiting for their host; a newer one evicts the oldest.
    static constexpr int MAX_PENDING_JOINS_PER_ADDRESS = 2;

    enum class Claim { Registered, OtherKey, AddressFull };
    struct ClaimResult
    {
        Claim claim = Claim::Registered;
        /// The same key's older registration, now replaced; the caller closes its line.
        std::shared_ptr<RelayHost> replaced;
    };

    /// Charges a new socket to its source address; false when the relay or the address is full.
    bool admit(NativeSocket fd, const QString &source);
    /// Charges an admitted socket to another address (a host's accept line joins an operator).
    void recharge(NativeSocket fd, const QString &source);
    void release(NativeSocket fd);
    QList<NativeSocket> sockets() const { return m_charged.keys(); }

    /// Registers host under id. A live registration of the ID is replaced only by its own key.
    ClaimResult claim(const QString &id, const std::shared_ptr<RelayHost> &host);
    /// Ends host's registration of id unless a newer one of the same key has replaced it.
    void withdraw(const QString &id, const std::shared_ptr<RelayHost> &host);
    std::shared_ptr<RelayHost> host(const QString &id) const { return m_hosts.value(id); }
    QStringList device_ids() const { return m_hosts.keys(); }
    void clear_hosts() { m_hosts.clear(); }

    /// Files join under token and returns the oldest join of the same address when it had to
    /// make room; the caller wakes that one up as evicted.
    std::shared_ptr<RelayJoin> add_join(
        const QString &token, const std::shared_ptr<RelayJoin> &join);
    std::shared_ptr<RelayJoin> join(const QString &token) const { return m_joins.value(token); }
    void remove_join(const QString &token) { m_joins.remove(token); }
    QList<std::shared_ptr<RelayJoin>> joins() const { return m_joins.values(); }

private:
    QHash<NativeSocket, QString> m_charged;
    QHash<QString, int> m_per_address;
    QHash<QString, std::shared_ptr<RelayHost>> m_hosts;
    QHash<QString, std::shared_ptr<RelayJoin>> m_joins;
    quint64 m_next_order = 0;
};

} // namespace network_engine
