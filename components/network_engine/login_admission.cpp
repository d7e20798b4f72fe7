#include "components/network_engine/login_admission.h"

namespace network_engine {

namespace {

// Past this many addresses counted, those not heard within the second are dropped; a sender
// that rotates its source address must not make the table grow without bound.
constexpr int PRUNE_ABOVE_ADDRESSES = 4096;

// The logins still in progress, per address, and which of them are cut off.
struct Places
{
    const QVector<QString> &pending;
    QVector<bool> cut;
    QHash<QString, int> held;
    int total = 0;

    explicit Places(const QVector<QString> &addresses)
        : pending(addresses)
        , cut(addresses.size(), false)
    {
        for (const QString &a : addresses)
            ++held[a];
        total = addresses.size();
    }

    // The oldest login of address not cut off yet.
    int oldest_of(const QString &address) const
    {
        for (int i = 0; i < pending.size(); ++i) {
            if (!cut.at(i) && pending.at(i) == address)
                return i;
        }
        return -1;
    }

    // The address holding most places; of equals, the one with the oldest login.
    QString busiest() const
    {
        QString best;
        int most = 0;
        for (int i = 0; i < pending.size(); ++i) {
            const int n = held.value(pending.at(i));
            if (!cut.at(i) && n > most) {
                most = n;
                best = pending.at(i);
            }
        }
        return best;
    }

    bool cut_oldest_of(const QString &address, QVector<int> &out)
    {
        const int i = oldest_of(address);
        if (i < 0)
            return false;
        cut[i] = true;
        --held[address];
        --total;
        out.append(i);
        return true;
    }
};

} // namespace

bool LoginAdmission::take_connection(const QString &address, Clock::time_point now)
{
    const auto second = std::chrono::seconds(1);
    if (m_recent.size() > PRUNE_ABOVE_ADDRESSES) {
        for (auto it = m_recent.begin(); it != m_recent.end();)
            it = now - it->start >= second ? m_recent.erase(it) : std::next(it);
        // Every one of them connected within the second: forget them rather than grow.
        if (m_recent.size() > PRUNE_ABOVE_ADDRESSES)
            m_recent.clear();
    }
    Second &s = m_recent[address];
    if (s.connections == 0 || now - s.start >= second)
        s = Second{now, 0};
    if (s.connections >= MAX_CONNECTS_PER_SECOND)
        return false;
    ++s.connections;
    return true;
}

QVector<int> LoginAdmission::make_room(const QVector<QString> &pending, const QString &newcomer)
{
    Places places(pending);
    QVector<int> out;
    while (places.held.value(newcomer) >= MAX_PENDING_PER_ADDRESS)
        places.cut_oldest_of(newcomer, out);
    while (places.total >= MAX_PENDING_LOGINS) {
        const QString busiest = places.busiest();
        // Taking a place from an address that holds no more than the newcomer's own would
        // let a flood from many addresses push out anyone; then the newcomer gives way itself.
        const QString from =
            places.held.value(busiest) > places.held.value(newcomer) ? busiest : newcomer;
        if (!places.cut_oldest_of(from, out))
            break;
    }
    return out;
}

} // namespace network_engine
