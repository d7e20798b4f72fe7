#include "app/session/transfer_router.h"

#include <map>
#include <mutex>

struct TransferRouter::Registration::Table
{
    // A route is called with the lock held: a registration that goes meanwhile waits, so that
    // nothing reaches a transfer once its registration is gone.
    mutable std::mutex mutex;
    std::map<quint64, Route> routes;
    quint64 next_key = 1;

    template <typename Take> bool offer(Take take) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto &entry : routes) {
            if (take(entry.second))
                return true;
        }
        return false;
    }
};

TransferRouter::Registration::Registration(std::weak_ptr<Table> table, quint64 key)
    : m_table(std::move(table))
    , m_key(key)
{
}

TransferRouter::Registration::~Registration()
{
    release();
}

TransferRouter::Registration::Registration(Registration &&other) noexcept
    : m_table(std::move(other.m_table))
    , m_key(other.m_key)
{
    other.m_key = 0;
}

TransferRouter::Registration &TransferRouter::Registration::operator=(Registration &&other) noexcept
{
    if (this != &other) {
        release();
        m_table = std::move(other.m_table);
        m_key = other.m_key;
        other.m_key = 0;
    }
    return *this;
}

void TransferRouter::Registration::release()
{
    if (const std::shared_ptr<Table> table = m_table.lock()) {
        std::lock_guard<std::mutex> lock(table->mutex);
        table->routes.erase(m_key);
    }
    m_table.reset();
    m_key = 0;
}

TransferRouter::TransferRouter()
    : m_table(std::make_shared<Registration::Table>())
{
}

TransferRouter::~TransferRouter() = default;

TransferRouter::Registration TransferRouter::add(Route route)
{
    std::lock_guard<std::mutex> lock(m_table->mutex);
    const quint64 key = m_table->next_key++;
    m_table->routes.emplace(key, std::move(route));
    return Registration(m_table, key);
}

bool TransferRouter::route_reply(const QJsonObject &reply) const
{
    return m_table->offer([&reply](const Route &route) {
        return route.take_reply && route.take_reply(reply);
    });
}

bool TransferRouter::route_chunk(const QByteArray &payload) const
{
    return m_table->offer([&payload](const Route &route) {
        return route.take_chunk && route.take_chunk(payload);
    });
}
