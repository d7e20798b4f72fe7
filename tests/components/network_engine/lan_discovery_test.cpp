// Two discovery services on one machine find each other over the loopback broadcast address;
// junk and forged datagrams give no peer.
#include <chrono>
#include <random>
#include <thread>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "components/network_engine.h"

using namespace network_engine;

namespace {

int test_port()
{
    std::random_device rd;
    return 40000 + int(rd() % 20000);
}

LanAnnouncement announcement(const char *id, const char *name)
{
    return {QString::fromLatin1(id), QString::fromUtf8(name), 5900, QStringLiteral("Linux"),
        QStringLiteral("Kurum")};
}

template <typename Pred> bool wait_for(Pred pred, int ms = 8000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return pred();
}

void send_datagram(int port, const QByteArray &data)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(port));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    ::sendto(
        fd, data.constData(), size_t(data.size()), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    ::close(fd);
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
        QByteArray("[1,2,3]"),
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
