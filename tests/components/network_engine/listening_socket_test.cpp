// The accept loop of the host server and the relay: connections handed on with their peer,
// stop() from another thread, and the fallback to a free port.
#include <algorithm>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "components/network_engine/listening_socket.h"

using network_engine::ListeningSocket;
namespace sp = socket_platform;

namespace {

constexpr int BOUND_MS = 10000;

} // namespace

TEST(ListeningSocket, HandsOnConnectionsUntilStoppedFromAnotherThread)
{
    ListeningSocket listener;
    ASSERT_EQ(listener.open(QStringLiteral("127.0.0.1"), 0), ListeningSocket::Opened::Listening);
    ASSERT_GT(listener.port(), 0);

    std::mutex mutex;
    std::vector<ListeningSocket::Connection> taken;
    std::promise<void> first;
    std::thread server([&] {
        listener.serve(
            [&](ListeningSocket::Connection &&c) {
                std::lock_guard<std::mutex> lock(mutex);
                taken.push_back(std::move(c));
                if (taken.size() == 2)
                    first.set_value();
            },
            [] {});
    });
    const sp::UniqueSocket a =
        sp::connect_tcp(QStringLiteral("127.0.0.1"), listener.port(), BOUND_MS);
    const sp::UniqueSocket b =
        sp::connect_tcp(QStringLiteral("127.0.0.1"), listener.port(), BOUND_MS);
    const bool both = a && b
        && first.get_future().wait_for(std::chrono::milliseconds(BOUND_MS))
            == std::future_status::ready;
    listener.stop();
    server.join();
    ASSERT_TRUE(both);
    std::vector<int> ports;
    for (const ListeningSocket::Connection &c : taken) {
        EXPECT_TRUE(c.socket);
        EXPECT_EQ(c.address, QStringLiteral("127.0.0.1"));
        ports.push_back(c.port);
    }
    std::sort(ports.begin(), ports.end());
    std::vector<int> expected = {sp::local_port(a.get()), sp::local_port(b.get())};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ports, expected);

    // Stopped before it runs: serve() returns at once, having handed on nothing.
    ListeningSocket early;
    ASSERT_EQ(early.open(QStringLiteral("127.0.0.1"), 0), ListeningSocket::Opened::Listening);
    early.stop();
    bool called = false;
    early.serve(
        [&](ListeningSocket::Connection &&) {
            called = true;
        },
        [&] {
            called = true;
        });
    EXPECT_FALSE(called);
}

TEST(ListeningSocket, TakesAFreePortWhenTheOneAskedForIsTaken)
{
    ListeningSocket first;
    ASSERT_EQ(first.open(QStringLiteral("127.0.0.1"), 0), ListeningSocket::Opened::Listening);
    ListeningSocket second;
    ASSERT_EQ(
        second.open(QStringLiteral("127.0.0.1"), first.port()), ListeningSocket::Opened::Listening);
    EXPECT_GT(second.port(), 0);
    EXPECT_NE(second.port(), first.port());

    ListeningSocket nowhere;
    EXPECT_EQ(nowhere.open(QStringLiteral("not an address"), 0),
        ListeningSocket::Opened::AddressUnavailable);
    EXPECT_EQ(nowhere.port(), 0);
}
