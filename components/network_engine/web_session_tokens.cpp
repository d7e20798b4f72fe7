#include "components/network_engine/web_session_tokens.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace network_engine {

namespace {

QByteArray random_hex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    // The system generator draws from the kernel's CSPRNG.
    QRandomGenerator::system()->fillRange(
        reinterpret_cast<quint32 *>(raw.data()), qsizetype(bytes / sizeof(quint32)));
    return raw.toHex();
}

QByteArray key_of(const QByteArray &token)
{
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256);
}

} // namespace

WebSessionTokens::WebSessionTokens(std::chrono::seconds idle, std::chrono::seconds max_age)
    : m_idle(idle)
    , m_max_age(max_age)
{
}

bool WebSessionTokens::expired(const Entry &e, Clock::time_point now) const
{
    return now - e.last_used >= m_idle || now - e.created >= m_max_age;
}

void WebSessionTokens::drop_expired(Clock::time_point now)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (expired(*it, now))
            it = m_entries.erase(it);
        else
            ++it;
    }
}

WebSessionTokens::Issued WebSessionTokens::issue(quint64 lock_generation, Clock::time_point now)
{
    Issued issued{random_hex(32), random_hex(32)};
    std::lock_guard<std::mutex> lock(m_mutex);
    drop_expired(now);
    while (m_entries.size() >= MAX_TOKENS) {
        auto oldest = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->created < oldest->created)
                oldest = it;
        }
        m_entries.erase(oldest);
    }
    m_entries.insert(key_of(issued.token), Entry{issued.csrf, lock_generation, now, now});
    return issued;
}

std::optional<QByteArray> WebSessionTokens::csrf_for(
    const QByteArray &token, quint64 lock_generation, Clock::time_point now)
{
    if (token.size() != 64)
        return std::nullopt;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.find(key_of(token));
    if (it == m_entries.end())
        return std::nullopt;
    if (expired(*it, now) || it->lock_generation != lock_generation) {
        m_entries.erase(it);
        return std::nullopt;
    }
    it->last_used = now;
    return it->csrf;
}

void WebSessionTokens::revoke(const QByteArray &token)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.remove(key_of(token));
}

void WebSessionTokens::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
}

} // namespace network_engine
