#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <QJsonDocument>
#include <QSet>
#include <QSysInfo>

#include "components/network_engine.h"
#include "components/socket_platform.h"

namespace network_engine {

namespace sp = socket_platform;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int MAX_DATAGRAM = 2048;
// Announcements are not signed, so more than one machine may claim an ID; a few claims are
// kept for the connector to try, and further claimants are not heard while those are fresh.
constexpr int MAX_CLAIMS_PER_ID = 4;
const char *const DATAGRAM_KIND = "quorvel-lan";

QByteArray broadcast_address()
{
    const QByteArray configured = qgetenv("QUORVEL_LAN_BROADCAST").trimmed();
    return configured.isEmpty() ? QByteArray("255.255.255.255") : configured;
}

QByteArray encode(const LanAnnouncement &a)
{
    QJsonObject o;
    o.insert(QStringLiteral("kind"), QString::fromLatin1(DATAGRAM_KIND));
    o.insert(QStringLiteral("id"), a.id);
    o.insert(QStringLiteral("name"), a.name);
    o.insert(QStringLiteral("port"), a.port);
    o.insert(QStringLiteral("os"), a.os);
    o.insert(QStringLiteral("organization"), a.organization);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A datagram from the network is untrusted: anything malformed gives no peer.
std::optional<LanPeer> decode(const QByteArray &data, const QString &source)
{
    const QJsonDocument doc = crypto_protocol::parse_peer_json(data);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("kind")).toString() != QLatin1String(DATAGRAM_KIND))
        return std::nullopt;
    LanPeer p;
    p.id = crypto_protocol::normalize_device_id(o.value(QStringLiteral("id")).toString());
    if (p.id.size() != 9)
        return std::nullopt;
    const std::optional<qint64> port =
        crypto_protocol::json_integer(o.value(QStringLiteral("port")), 1, 65535);
    if (!port)
        return std::nullopt;
    p.port = int(*port);
    p.host = source;
    p.name = clean_text(o.value(QStringLiteral("name")).toString(), 64);
    p.os = clean_text(o.value(QStringLiteral("os")).toString(), 40);
    p.organization = clean_text(o.value(QStringLiteral("organization")).toString(), 64);
    return p;
}

QString system_name()
{
    const QString kernel = QSysInfo::kernelType();
    if (kernel == QLatin1String("winnt"))
        return QStringLiteral("Windows");
    return kernel.isEmpty() ? QStringLiteral("Linux") : kernel.left(1).toUpper() + kernel.mid(1);
}

struct SeenPeer
{
    LanPeer peer;
    Clock::time_point last_seen;
};

} // namespace

struct R17LanDiscoveryService::Impl
{
    std::function<LanAnnouncement()> self;
    int port = 0;
    sp::UniqueSocket socket;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<bool> announce_requested{false};
    std::atomic<int> announced_port{0};
    sp::WakeSignal wake_signal;
    std::atomic<qint64> ttl_ms{PEER_TTL_MS};
    mutable std::mutex peers_mutex;
    // One entry per ID and sending address, in the order first heard; at most MAX_PEERS.
    QVector<SeenPeer> peers;

    void run();
    void announce();
    void receive_one();
    void remember(const LanPeer &p);
    void forget_expired();
    Clock::time_point cutoff() const;
};

void R17LanDiscoveryService::Impl::announce()
{
    const LanAnnouncement a = self();
    if (a.id.isEmpty())
        return;
    sp::send_datagram(socket.get(), encode(a), broadcast_address(), port);
}

Clock::time_point R17LanDiscoveryService::Impl::cutoff() const
{
    return Clock::now() - std::chrono::milliseconds(ttl_ms.load());
}

void R17LanDiscoveryService::Impl::forget_expired()
{
    const Clock::time_point oldest = cutoff();
    std::lock_guard<std::mutex> lock(peers_mutex);
    peers.erase(std::remove_if(peers.begin(), peers.end(),
                    [oldest](const SeenPeer &seen) {
                        return seen.last_seen < oldest;
                    }),
        peers.end());
}

void R17LanDiscoveryService::Impl::remember(const LanPeer &p)
{
    std::lock_guard<std::mutex> lock(peers_mutex);
    int claims = 0;
    for (SeenPeer &seen : peers) {
        if (seen.peer.id != p.id)
            continue;
        if (seen.peer.host == p.host) {
            seen = {p, Clock::now()};
            return;
        }
        ++claims;
    }
    // A full table keeps the peers it knows: a flood of new IDs cannot push them out, and is
    // forgotten once it stops.
    if (claims >= MAX_CLAIMS_PER_ID || peers.size() >= MAX_PEERS)
        return;
    peers.append({p, Clock::now()});
}

void R17LanDiscoveryService::Impl::receive_one()
{
    const std::optional<sp::Datagram> datagram = sp::receive_datagram(socket.get(), MAX_DATAGRAM);
    if (!datagram)
        return;
    const std::optional<LanPeer> peer = decode(datagram->data, datagram->from);
    if (!peer || peer->id == crypto_protocol::normalize_device_id(self().id))
        return;
    remember(*peer);
}

void R17LanDiscoveryService::Impl::run()
{
    auto next_announce = Clock::now();
    while (!stopping.load()) {
        if (announce_requested.exchange(false) || Clock::now() >= next_announce) {
            announce();
            next_announce = Clock::now() + std::chrono::milliseconds(ANNOUNCE_INTERVAL_MS);
        }
        sp::PollEntry fds[2] = {
            {socket.get(), sp::READABLE, 0}, {wake_signal.waitable(), sp::READABLE, 0}};
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(next_announce - Clock::now());
        const int ready = sp::poll_sockets(fds, 2, int(std::max<long long>(0, wait.count())));
        forget_expired();
        if (ready <= 0)
            continue;
        if (fds[1].revents & sp::READABLE)
            wake_signal.drain();
        if (fds[0].revents & sp::READABLE)
            receive_one();
    }
}

R17LanDiscoveryService::R17LanDiscoveryService(std::function<LanAnnouncement()> self, int port)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->self = std::move(self);
    m_impl->port = port;
}

R17LanDiscoveryService::R17LanDiscoveryService(
    const crypto_protocol::DeviceIdentity &identity, int port)
    : R17LanDiscoveryService(std::function<LanAnnouncement()>(), port)
{
    m_impl->self = [&identity, impl = m_impl.get()] {
        const int announced = impl->announced_port.load();
        return LanAnnouncement{identity.device_id(), identity.device_name(),
            announced > 0 ? announced : identity.listen_port(), system_name(),
            identity.organization()};
    };
}

void R17LanDiscoveryService::set_announced_port(int port)
{
    m_impl->announced_port = port;
}

R17LanDiscoveryService::~R17LanDiscoveryService()
{
    stop();
}

void R17LanDiscoveryService::start()
{
    if (running())
        return;
    // Several instances on one machine share the port; broadcasts reach each of them.
    sp::UniqueSocket socket = sp::open_broadcast_udp(m_impl->port);
    if (!socket || !m_impl->wake_signal.open())
        throw crypto_protocol::SecurityError(
            QStringLiteral("Yerel ağ keşfi başlatılamadı: UDP %1 bağlantı noktası kullanılamıyor.")
                .arg(m_impl->port));
    m_impl->socket = std::move(socket);
    m_impl->stopping = false;
    m_impl->thread = std::thread([impl = m_impl.get()] {
        impl->run();
    });
}

void R17LanDiscoveryService::stop()
{
    if (!running())
        return;
    m_impl->stopping = true;
    m_impl->wake_signal.wake();
    m_impl->thread.join();
    m_impl->socket.reset();
    m_impl->wake_signal.close();
}

bool R17LanDiscoveryService::running() const
{
    return m_impl->thread.joinable();
}

void R17LanDiscoveryService::broadcast_now()
{
    m_impl->announce_requested = true;
    m_impl->wake_signal.wake();
}

QVector<LanPeer> R17LanDiscoveryService::get_active_peers() const
{
    const Clock::time_point oldest = m_impl->cutoff();
    QVector<LanPeer> out;
    QSet<QString> listed;
    std::lock_guard<std::mutex> lock(m_impl->peers_mutex);
    for (const SeenPeer &seen : m_impl->peers) {
        if (seen.last_seen >= oldest && !listed.contains(seen.peer.id)) {
            listed.insert(seen.peer.id);
            out.append(seen.peer);
        }
    }
    return out;
}

QVector<LanPeer> R17LanDiscoveryService::claims_for(const QString &id) const
{
    const Clock::time_point oldest = m_impl->cutoff();
    QVector<LanPeer> out;
    std::lock_guard<std::mutex> lock(m_impl->peers_mutex);
    for (const SeenPeer &seen : m_impl->peers) {
        if (seen.last_seen >= oldest && seen.peer.id == id)
            out.append(seen.peer);
    }
    return out;
}

int R17LanDiscoveryService::remembered_count() const
{
    std::lock_guard<std::mutex> lock(m_impl->peers_mutex);
    return m_impl->peers.size();
}

void R17LanDiscoveryService::set_peer_ttl(std::chrono::milliseconds ttl)
{
    m_impl->ttl_ms = std::max<qint64>(1, ttl.count());
}

} // namespace network_engine
