#include "components/network_engine/relay_registry.h"

namespace network_engine {

bool RelayRegistry::admit(NativeSocket fd, const QString &source)
{
    // The per-address share is well below the whole, so one address can never fill the relay
    // and lock out a host or operator that comes from anywhere else.
    if (m_charged.size() >= MAX_CONNECTIONS
        || m_per_address.value(source) >= MAX_CONNECTIONS_PER_ADDRESS)
        return false;
    m_charged.insert(fd, source);
    ++m_per_address[source];
    return true;
}

void RelayRegistry::recharge(NativeSocket fd, const QString &source)
{
    const auto it = m_charged.find(fd);
    if (it == m_charged.end() || it.value() == source)
        return;
    if (--m_per_address[it.value()] <= 0)
        m_per_address.remove(it.value());
    ++m_per_address[source];
    it.value() = source;
}

void RelayRegistry::release(NativeSocket fd)
{
    const auto it = m_charged.find(fd);
    if (it == m_charged.end())
        return;
    if (--m_per_address[it.value()] <= 0)
        m_per_address.remove(it.value());
    m_charged.erase(it);
}

RelayRegistry::ClaimResult RelayRegistry::claim(
    const QString &id, const std::shared_ptr<RelayHost> &host)
{
    const std::shared_ptr<RelayHost> current = m_hosts.value(id);
    // IDs are short enough that another key with the same ID can be found with effort: while
    // the first holder is registered, only that key may register the ID again (reconnecting).
    if (current && current->public_key != host->public_key)
        return {Claim::OtherKey, nullptr};
    int from_source = 0;
    for (auto it = m_hosts.cbegin(); it != m_hosts.cend(); ++it)
        from_source += it.key() != id && it.value()->source == host->source ? 1 : 0;
    if (from_source >= MAX_REGISTRATIONS_PER_ADDRESS)
        return {Claim::AddressFull, nullptr};
    m_hosts.insert(id, host);
    return {Claim::Registered, current};
}

void RelayRegistry::withdraw(const QString &id, const std::shared_ptr<RelayHost> &host)
{
    if (m_hosts.value(id) == host)
        m_hosts.remove(id);
}

std::shared_ptr<RelayJoin> RelayRegistry::add_join(
    const QString &token, const std::shared_ptr<RelayJoin> &join)
{
    join->order = m_next_order++;
    std::shared_ptr<RelayJoin> oldest;
    QString oldest_token;
    int from_source = 0;
    for (auto it = m_joins.cbegin(); it != m_joins.cend(); ++it) {
        if (it.value()->source != join->source)
            continue;
        ++from_source;
        if (!oldest || it.value()->order < oldest->order) {
            oldest = it.value();
            oldest_token = it.key();
        }
    }
    if (from_source < MAX_PENDING_JOINS_PER_ADDRESS)
        oldest.reset();
    else
        m_joins.remove(oldest_token);
    m_joins.insert(token, join);
    return oldest;
}

} // namespace network_engine
