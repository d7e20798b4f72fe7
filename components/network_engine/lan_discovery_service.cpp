#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <QJsonDocument>
#include <QSet>
#include <QSysInfo>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "components/network_engine.h"

namespace network_engine {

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
    int fd = -1;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<bool> announce_requested{false};
    std::atomic<int> announced_port{0};
    int wake_pipe[2] = {-1, -1};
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
    void wake();
};

void R17LanDiscoveryService::Impl::wake()
{
    if (wake_pipe[1] >= 0) {
        const char b = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_pipe[1], &b, 1);
    }
}

void R17LanDiscoveryService::Impl::announce()
{
    const LanAnnouncement a = self();
    if (a.id.isEmpty())
        return;
    const QByteArray data = encode(a);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(port));
    if (::inet_pton(AF_INET, broadcast_address().constData(), &to.sin_addr) != 1)
        return;
    ::sendto(
        fd, data.constData(), size_t(data.size()), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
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
    char buf[MAX_DATAGRAM];
    sockaddr_in from{};
    socklen_t from_len = sizeof from;
    const ssize_t n = ::recvfrom(
        fd, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from), &from_len);
    if (n <= 0 || n >= MAX_DATAGRAM)
        return;
    char host[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &from.sin_addr, host, sizeof host);
    const std::optional<LanPeer> peer = decode(QByteArray(buf, int(n)), QString::fromLatin1(host));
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
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(next_announce - Clock::now());
        const int ready = ::poll(fds, 2, int(std::max<long long>(0, wait.count())));
        forget_expired();
        if (ready <= 0)
            continue;
        if (fds[1].revents & POLLIN) {
            char drain[16];
            [[maybe_unused]] const ssize_t n = ::read(wake_pipe[0], drain, sizeof drain);
        }
        if (fds[0].revents & POLLIN)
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
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(m_impl->port));
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    // Several instances on one machine share the port; broadcasts reach each of them.
    const bool ok = fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0
        && ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0
        && ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
        && ::pipe2(m_impl->wake_pipe, O_CLOEXEC) == 0;
    if (!ok) {
        if (fd >= 0)
            ::close(fd);
        throw crypto_protocol::SecurityError(
            QStringLiteral("Yerel ağ keşfi başlatılamadı: UDP %1 bağlantı noktası kullanılamıyor.")
                .arg(m_impl->port));
    }
    m_impl->fd = fd;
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
    m_impl->wake();
    m_impl->thread.join();
    ::close(m_impl->fd);
    ::close(m_impl->wake_pipe[0]);
    ::close(m_impl->wake_pipe[1]);
    m_impl->fd = -1;
    m_impl->wake_pipe[0] = m_impl->wake_pipe[1] = -1;
}

bool R17LanDiscoveryService::running() const
{
    return m_impl->thread.joinable();
}

void R17LanDiscoveryService::broadcast_now()
{
    m_impl->announce_requested = true;
    m_impl->wake();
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
