// Two discovery services on one machine find each other over the loopback broadcast address;
// junk and forged datagrams give no peer.
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "components/network_engine.h"
#include "tests/components/network_engine/lan_datagrams.h"

using namespace network_engine;

namespace {

LanAnnouncement announcement(const char *id, const char *name)
{
    return {QString::fromLatin1(id), QString::fromUtf8(name), 5900, QStringLiteral("Linux"),
        QStringLiteral("Kurum")};
}

int test_port()
{
    return random_discovery_port();
}

// A started service that announces itself as 111222333 and lists what it hears.
std::unique_ptr<R17LanDiscoveryService> listener(int port)
{
    qputenv("QUORVEL_LAN_BROADCAST", "127.255.255.255");
    auto service = std::make_unique<R17LanDiscoveryService>(
        [] {
            return announcement("111222333", "Ofis");
        },
        port);
    service->start();
    return service;
}

QByteArray announcement_of(int id, int port = 6000)
{
    return announcement_of(QString::number(id), port);
}

// Distinct IDs from one sender, in bursts the receiver can keep up with.
void flood(int port, int first_id, int count)
{
    for (int i = 0; i < count; ++i) {
        send_datagram(port, announcement_of(first_id + i));
        if (i % 64 == 63)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

TEST(LanDiscovery, TwoServicesSeeEachOtherButNotThemselves)
{
    qputenv("QUORVEL_LAN_BROADCAST", "127.255.255.255");
    const int port = test_port();
    R17LanDiscoveryService a(
        [] {
            return announcement("111222333", "Ofis");
        },
        port);
    R17LanDiscoveryService b(
        [] {
            return announcement("444555666", "Ev\nBilgisayarı");
        },
        port);
    a.start();
    b.start();
    a.broadcast_now();
    b.broadcast_now();
    ASSERT_TRUE(wait_for([&] {
        return a.get_active_peers().size() == 1 && b.get_active_peers().size() == 1;
    }));
    const LanPeer seen_by_a = a.get_active_peers().at(0);
    EXPECT_EQ(seen_by_a.id, QStringLiteral("444555666"));
    EXPECT_EQ(seen_by_a.name, QStringLiteral("Ev Bilgisayarı"));
    EXPECT_EQ(seen_by_a.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(seen_by_a.port, 5900);
    EXPECT_EQ(seen_by_a.organization, QStringLiteral("Kurum"));
    EXPECT_EQ(b.get_active_peers().at(0).id, QStringLiteral("111222333"));

    const auto t0 = std::chrono::steady_clock::now();
    a.stop();
    b.stop();
    EXPECT_FALSE(a.running());
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
}

TEST(LanDiscovery, MalformedDatagramsAreIgnored)
{
    qputenv("QUORVEL_LAN_BROADCAST", "127.255.255.255");
    const int port = test_port();
    R17LanDiscoveryService a(
        [] {
            return announcement("111222333", "Ofis");
        },
        port);
    a.start();
    const QList<QByteArray> junk = {
        QByteArray("not json"),
        QByteArray("{\"kind\":\"quorvel-lan\",\"id\":\"12\",\"port\":5900}"),
        QByteArray("{\"kind\":\"quorvel-lan\",\"id\":\"999888777\",\"port\":0}"),
        QByteArray("{\"kind\":\"other\",\"id\":\"999888777\",\"port\":5900}"),
        QByteArray("{\"kind\":\"quorvel-lan\",\"id\":\"999888771\",\"port\":5900.5}"),
        QByteArray("{\"kind\":\"quorvel-lan\",\"id\":\"999888772\",\"port\":1e300}"),
        QByteArray("{\"kind\":\"quorvel-lan\",\"id\":\"999888773\",\"port\":\"5900\"}"),
        QByteArray("{\"kind\":\"quorvel-lan\",\"id\":\"999888774\",\"port\":70000}"),
        QByteArray("[1,2,3]"),
        // Qt's parser keeps the last of repeated keys and leaks the earlier arrays.
        QByteArray("{\"kind\":\"quorvel-lan\",\"id\":\"999888775\",\"port\":5900,"
                   "\"name\":[\"a\"],\"name\":\"b\"}"),
        QByteArray(4000, 'x'),
    };
    for (const QByteArray &d : junk)
        send_datagram(port, d);
    send_datagram(port,
        "{\"kind\":\"quorvel-lan\",\"id\":\"999 888 777\",\"port\":6000,\"name\":\"Geçerli\"}");
    ASSERT_TRUE(wait_for([&] {
        return !a.get_active_peers().isEmpty();
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const QVector<LanPeer> peers = a.get_active_peers();
    ASSERT_EQ(peers.size(), 1);
    EXPECT_EQ(peers[0].id, QStringLiteral("999888777"));
    EXPECT_EQ(peers[0].port, 6000);
    a.stop();
}

TEST(LanDiscovery, AFloodOfIdsStaysAtTheCapAndKnownPeersStay)
{
    const int port = test_port();
    const std::unique_ptr<R17LanDiscoveryService> service = listener(port);
    R17LanDiscoveryService &a = *service;
    // What is measured is the cap, not expiry: a slow machine may take longer than a peer's
    // lifetime to send the whole flood.
    a.set_peer_ttl(std::chrono::minutes(10));
    send_datagram(port, announcement_of(999888777, 6100));
    ASSERT_TRUE(wait_for([&] {
        return a.get_active_peers().size() == 1;
    }));

    constexpr int cap = R17LanDiscoveryService::MAX_PEERS;
    flood(port, 500000000, 4 * cap);
    ASSERT_TRUE(wait_for([&] {
        return a.remembered_count() == cap;
    }));
    for (int round = 0; round < 10; ++round) {
        flood(port, 600000000 + round * 1000, 1000);
        EXPECT_LE(a.remembered_count(), cap);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(a.remembered_count(), cap);
    const QVector<LanPeer> peers = a.get_active_peers();
    EXPECT_EQ(peers.size(), cap);
    ASSERT_FALSE(peers.isEmpty());
    EXPECT_EQ(peers.first().id, QStringLiteral("999888777"));
    EXPECT_EQ(peers.first().port, 6100);
    a.stop();
}

TEST(LanDiscovery, ExpiredPeersAreErasedAndTheTableTakesNewOnes)
{
    const int port = test_port();
    const std::unique_ptr<R17LanDiscoveryService> service = listener(port);
    R17LanDiscoveryService &a = *service;
    flood(port, 500000000, R17LanDiscoveryService::MAX_PEERS + 50);
    ASSERT_TRUE(wait_for([&] {
        return a.remembered_count() == R17LanDiscoveryService::MAX_PEERS;
    }));
    // Shortened once the table is full, so that a slow sender's first entries cannot expire
    // before the last ones arrive.
    a.set_peer_ttl(std::chrono::milliseconds(300));
    // Nobody announces any more: the entries go, not only out of the list.
    ASSERT_TRUE(wait_for([&] {
        return a.remembered_count() == 0;
    }));
    EXPECT_TRUE(a.get_active_peers().isEmpty());
    a.set_peer_ttl(std::chrono::milliseconds(R17LanDiscoveryService::PEER_TTL_MS));
    send_datagram(port, announcement_of(999888777));
    EXPECT_TRUE(wait_for([&] {
        return a.get_active_peers().size() == 1;
    }));
    a.stop();
}

TEST(LanDiscovery, AnIdClaimedFromSeveralAddressesKeepsTheFirstFew)
{
    const int port = test_port();
    const std::unique_ptr<R17LanDiscoveryService> service = listener(port);
    R17LanDiscoveryService &a = *service;
    const QString id = QStringLiteral("999888777");
    const QStringList sources = {QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"),
        QStringLiteral("127.0.0.4"), QStringLiteral("127.0.0.5"), QStringLiteral("127.0.0.6"),
        QStringLiteral("127.0.0.7")};
    for (int i = 0; i < sources.size(); ++i) {
        send_datagram(
            port, announcement_of(999888777, 6000 + i), sources[i].toLatin1().constData());
        wait_for([&] {
            return a.claims_for(id).size() == std::min(i + 1, 4);
        });
    }
    // A later announcement from a known address refreshes its entry and takes no other.
    send_datagram(port, announcement_of(999888777, 6100), "127.0.0.2");
    ASSERT_TRUE(wait_for([&] {
        const QVector<LanPeer> c = a.claims_for(id);
        return !c.isEmpty() && c.first().port == 6100;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const QVector<LanPeer> claims = a.claims_for(id);
    ASSERT_EQ(claims.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(claims[i].host, sources[i]);
    const QVector<LanPeer> listed = a.get_active_peers();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].host, QStringLiteral("127.0.0.2"));
    a.stop();
}
