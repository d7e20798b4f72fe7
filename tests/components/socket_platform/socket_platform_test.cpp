// The socket layer over loopback and socket pairs: what a wait reports, who can end it,
// connections, sends that must not wait, datagrams and address forms.
#include <functional>
#include <future>

#include <gtest/gtest.h>

#include "components/socket_platform.h"

namespace sp = socket_platform;

namespace {

// A wait the test expects to end early; reaching it is the failure.
constexpr int BOUND_MS = 10000;

sp::SocketPair make_pair()
{
    std::optional<sp::SocketPair> pair = sp::connected_pair();
    if (!pair) {
        ADD_FAILURE() << "no socket pair";
        return {};
    }
    return std::move(*pair);
}

bool send_byte(sp::NativeSocket s, char c = 'x')
{
    return sp::send(s, &c, 1) == 1;
}

} // namespace

TEST(SocketWait, ReportsWhatThePeerDid)
{
    struct Case
    {
        const char *peer_does;
        std::function<void(sp::SocketPair &)> act;
        int timeout_ms;
        int ready;
        int received; // what receive() then returns; -2: not asked
    };
    const Case cases[] = {
        {"nothing", [](sp::SocketPair &) {}, 50, 0, -2},
        {"sends a byte",
            [](sp::SocketPair &p) {
                EXPECT_TRUE(send_byte(p.second.get()));
            },
            BOUND_MS, 1, 1},
        {"closes its end",
            [](sp::SocketPair &p) {
                p.second.reset();
            },
            BOUND_MS, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.peer_does);
        sp::SocketPair pair = make_pair();
        ASSERT_TRUE(pair.first);
        c.act(pair);
        sp::PollEntry e{pair.first.get(), sp::READABLE, 0};
        EXPECT_EQ(sp::poll_sockets(&e, 1, c.timeout_ms), c.ready);
        EXPECT_EQ(e.revents != 0, c.ready > 0);
        if (c.received != -2) {
            char buf[4];
            EXPECT_EQ(sp::receive(pair.first.get(), buf, sizeof buf), c.received);
        }
    }
}

TEST(SocketWait, WakeSignalEndsAWaitOnAnotherThreadAndNeverBlocks)
{
    sp::WakeSignal wake;
    ASSERT_TRUE(wake.open());
    sp::SocketPair quiet = make_pair();
    ASSERT_TRUE(quiet.first);
    sp::PollEntry entries[2] = {
        {quiet.first.get(), sp::READABLE, 0}, {wake.waitable(), sp::READABLE, 0}};
    std::future<int> waited = std::async(std::launch::async, [&entries] {
        return sp::poll_sockets(entries, 2, BOUND_MS);
    });
    wake.wake();
    EXPECT_EQ(waited.get(), 1);
    EXPECT_EQ(entries[0].revents, 0);
    EXPECT_TRUE(entries[1].revents & sp::READABLE);

    // Far more wake-ups than the pair can buffer: none of them may block the caller.
    for (int i = 0; i < 5000; ++i)
        wake.wake();
    wake.drain();
    sp::PollEntry after{wake.waitable(), sp::READABLE, 0};
    EXPECT_EQ(sp::poll_sockets(&after, 1, 0), 0);
    wake.close();
    wake.wake(); // after close: nothing to reach, and no crash
}

TEST(SocketWait, ShutdownEndsAWaitOrReceiveOnAnyHandleOfTheSocket)
{
    struct Case
    {
        const char *name;
        bool through_duplicate;
        bool in_receive; // blocked in receive() rather than waiting in poll_sockets()
    };
    const Case cases[] = {
        {"poll, same handle", false, false},
        {"poll, duplicate", true, false},
        {"receive, same handle", false, true},
        {"receive, duplicate", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sp::SocketPair pair = make_pair();
        ASSERT_TRUE(pair.first);
        const sp::NativeSocket waited = pair.first.get();
        sp::UniqueSocket copy(c.through_duplicate ? sp::duplicate_socket(waited) : sp::NO_SOCKET);
        const sp::NativeSocket shut = c.through_duplicate ? copy.get() : waited;
        ASSERT_NE(shut, sp::NO_SOCKET);
        std::future<int> ended = std::async(std::launch::async, [&c, waited] {
            if (c.in_receive) {
                char b = 0;
                return int(sp::receive(waited, &b, 1));
            }
            sp::PollEntry e{waited, sp::READABLE, 0};
            return sp::poll_sockets(&e, 1, BOUND_MS) > 0 && e.revents != 0 ? 1 : 0;
        });
        sp::shutdown_both(shut);
        if (ended.wait_for(std::chrono::milliseconds(BOUND_MS)) != std::future_status::ready) {
            ADD_FAILURE() << "the shutdown did not end the wait";
            send_byte(pair.second.get()); // lets the receive end, so the test still ends
        }
        const int result = ended.get();
        if (c.in_receive)
            EXPECT_LE(result, 0) << "a byte arrived instead of the end of the stream";
        else
            EXPECT_EQ(result, 1);
    }
}

TEST(TcpEndpoints, ConnectAcceptTalkAndRefuse)
{
    sp::UniqueSocket listener = sp::listen_tcp4(QStringLiteral("127.0.0.1"), 0, 4);
    ASSERT_TRUE(listener);
    const int port = sp::local_port(listener.get());
    ASSERT_GT(port, 0);
    EXPECT_FALSE(sp::listen_tcp4(QStringLiteral("127.0.0.1"), port, 4))
        << "a second listener took an address in use";

    sp::UniqueSocket client = sp::connect_tcp(QStringLiteral("127.0.0.1"), port, BOUND_MS);
    ASSERT_TRUE(client);
    sp::Accepted accepted = sp::accept_connection(listener.get());
    ASSERT_TRUE(accepted.socket);
    EXPECT_EQ(accepted.address, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(accepted.port, sp::local_port(client.get()));
    EXPECT_EQ(sp::peer_address(client.get()), QStringLiteral("127.0.0.1"));

    // The connection is handed back blocking: a receive that has data never reports
    // WouldBlock, and the bytes arrive whole.
    ASSERT_EQ(sp::send(client.get(), "ping", 4), 4);
    char buf[8] = {};
    ASSERT_EQ(sp::receive(accepted.socket.get(), buf, 4), 4);
    EXPECT_EQ(QByteArray(buf, 4), QByteArray("ping"));

    ASSERT_TRUE(sp::set_non_blocking(accepted.socket.get(), true));
    EXPECT_LT(sp::receive(accepted.socket.get(), buf, sizeof buf), 0);
    EXPECT_EQ(sp::last_error(), sp::SocketError::WouldBlock);

    // Nobody reads on the far side: a send that must not wait stops once the buffers are
    // full, instead of waiting for the peer.
    const QByteArray chunk(64 * 1024, 'q');
    qint64 queued = 0;
    std::ptrdiff_t n = 0;
    while (
        (n = sp::send(client.get(), chunk.constData(), size_t(chunk.size()), sp::SendMode::NoWait))
        > 0) {
        queued += n;
        ASSERT_LT(queued, qint64(1) << 30) << "the buffers never filled";
    }
    EXPECT_EQ(sp::last_error(), sp::SocketError::WouldBlock);

    accepted.socket.reset();
    client.reset();
    listener.reset();
    struct Refusal
    {
        int port;
        const char *why;
    };
    for (const Refusal &r : {Refusal{port, "nobody listens"}, Refusal{0, "port 0"},
             Refusal{70000, "port out of range"}})
        EXPECT_FALSE(sp::connect_tcp(QStringLiteral("127.0.0.1"), r.port, BOUND_MS)) << r.why;
}

TEST(Datagrams, ArriveWithTheirSenderAndNeverWait)
{
    sp::UniqueSocket receiver = sp::open_broadcast_udp(0);
    sp::UniqueSocket sender = sp::open_broadcast_udp(0);
    ASSERT_TRUE(receiver);
    ASSERT_TRUE(sender);
    const int port = sp::local_port(receiver.get());
    EXPECT_FALSE(sp::receive_datagram(receiver.get(), 64)) << "nothing was sent yet";

    struct Case
    {
        QByteArray data;
        bool fits;
    };
    const Case cases[] = {
        {QByteArray("merhaba"), true}, {QByteArray(100, 'u'), false}, {QByteArray("sonra"), true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data.left(10).toStdString());
        ASSERT_TRUE(sp::send_datagram(sender.get(), c.data, "127.0.0.1", port));
        sp::PollEntry e{receiver.get(), sp::READABLE, 0};
        ASSERT_EQ(sp::poll_sockets(&e, 1, BOUND_MS), 1);
        const std::optional<sp::Datagram> got = sp::receive_datagram(receiver.get(), 64);
        ASSERT_EQ(got.has_value(), c.fits);
        if (got) {
            EXPECT_EQ(got->data, c.data);
            EXPECT_EQ(got->from, QStringLiteral("127.0.0.1"));
        }
    }
    EXPECT_FALSE(sp::send_datagram(sender.get(), "x", "not an address", port));
    EXPECT_TRUE(sp::open_broadcast_udp(port)) << "a second program could not share the port";
}

TEST(Addresses, CanonicalForms)
{
    const std::pair<const char *, const char *> cases[] = {
        {"192.0.2.7", "192.0.2.7"},
        {"2001:DB8:0:0::1", "2001:db8::1"},
        {"::ffff:192.0.2.7", "::ffff:192.0.2.7"},
        {"192.0.2.256", ""},
        {"192.0.2.7:80", ""},
        {"example.org", ""},
        {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(sp::canonical_address(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}
