// The relay's book keeps an ID with the key that first registered it, and no single source
// address can take more than its share of sockets, registrations or waiting joins.
#include <gtest/gtest.h>

#include "components/network_engine/relay_registry.h"

using namespace network_engine;

namespace {

std::shared_ptr<RelayHost> host(const char *key, const char *source)
{
    auto h = std::make_shared<RelayHost>();
    h->public_key = QByteArray(key);
    h->source = QString::fromLatin1(source);
    return h;
}

std::shared_ptr<RelayJoin> join(const char *source)
{
    auto j = std::make_shared<RelayJoin>();
    j->device_id = QStringLiteral("123456789");
    j->source = QString::fromLatin1(source);
    return j;
}

} // namespace

TEST(RelayRegistry, AnIdStaysWithTheKeyThatHoldsIt)
{
    using Claim = RelayRegistry::Claim;
    const QString id = QStringLiteral("123456789");
    struct Case
    {
        const char *second_key;
        const char *second_source;
        Claim claim;
        bool second_holds_id;
    };
    const Case cases[] = {
        {"key-a", "10.0.0.1", Claim::Registered, true}, // the host reconnecting
        {"key-a", "10.0.0.9", Claim::Registered, true}, // the host on another network
        {"key-b", "10.0.0.1", Claim::OtherKey, false}, // a colliding key, same address
        {"key-b", "10.0.0.9", Claim::OtherKey, false}, // a colliding key from elsewhere
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.second_key) + " from " + c.second_source);
        RelayRegistry registry;
        const auto first = host("key-a", "10.0.0.1");
        ASSERT_EQ(registry.claim(id, first).claim, Claim::Registered);
        const auto second = host(c.second_key, c.second_source);
        const RelayRegistry::ClaimResult result = registry.claim(id, second);
        EXPECT_EQ(result.claim, c.claim);
        EXPECT_EQ(result.replaced, c.second_holds_id ? first : nullptr);
        EXPECT_EQ(registry.host(id), c.second_holds_id ? second : first);
        // The replaced line ending later must not take the newer registration with it.
        registry.withdraw(id, first);
        EXPECT_EQ(registry.host(id) != nullptr, c.second_holds_id);
    }

    // Once the holder is gone, the ID is free for whoever proves a key for it.
    RelayRegistry registry;
    const auto first = host("key-a", "10.0.0.1");
    registry.claim(id, first);
    registry.withdraw(id, first);
    EXPECT_EQ(registry.claim(id, host("key-b", "10.0.0.9")).claim, Claim::Registered);
}

TEST(RelayRegistry, OneAddressCannotTakeEveryRegistrationOrSocket)
{
    RelayRegistry registry;
    const int cap = RelayRegistry::MAX_REGISTRATIONS_PER_ADDRESS;
    for (int i = 0; i < cap; ++i)
        ASSERT_EQ(registry.claim(QString::number(100000000 + i), host("k", "10.0.0.66")).claim,
            RelayRegistry::Claim::Registered);
    EXPECT_EQ(registry.claim(QStringLiteral("999999999"), host("k", "10.0.0.66")).claim,
        RelayRegistry::Claim::AddressFull);
    EXPECT_EQ(registry.claim(QString::number(100000000), host("k", "10.0.0.66")).claim,
        RelayRegistry::Claim::Registered)
        << "renewing a registration it holds is not a new one";
    EXPECT_EQ(registry.claim(QStringLiteral("999999999"), host("k", "10.0.0.1")).claim,
        RelayRegistry::Claim::Registered);

    int fd = 0;
    while (registry.admit(fd, QStringLiteral("10.0.0.66")))
        ++fd;
    EXPECT_EQ(fd, RelayRegistry::MAX_CONNECTIONS_PER_ADDRESS);
    EXPECT_LT(fd, RelayRegistry::MAX_CONNECTIONS);
    EXPECT_TRUE(registry.admit(1000, QStringLiteral("10.0.0.1")));
    // A pair counts against the operator that asked for it: moving a socket frees a place.
    registry.recharge(0, QStringLiteral("10.0.0.1"));
    EXPECT_TRUE(registry.admit(1001, QStringLiteral("10.0.0.66")));
    EXPECT_FALSE(registry.admit(1002, QStringLiteral("10.0.0.66")));
    registry.release(1);
    EXPECT_TRUE(registry.admit(1002, QStringLiteral("10.0.0.66")));

    for (int other = 0; registry.admit(2000 + other, QStringLiteral("10.0.1.%1").arg(other / 50));
         ++other) { }
    EXPECT_EQ(registry.sockets().size(), RelayRegistry::MAX_CONNECTIONS) << "the total still holds";
}

TEST(RelayRegistry, ANewJoinEvictsTheOldestOfItsOwnAddressOnly)
{
    RelayRegistry registry;
    const auto a1 = join("10.0.0.2");
    const auto a2 = join("10.0.0.2");
    const auto b1 = join("10.0.0.3");
    EXPECT_EQ(registry.add_join(QStringLiteral("a1"), a1), nullptr);
    EXPECT_EQ(registry.add_join(QStringLiteral("a2"), a2), nullptr);
    EXPECT_EQ(registry.add_join(QStringLiteral("b1"), b1), nullptr);
    EXPECT_EQ(registry.add_join(QStringLiteral("a3"), join("10.0.0.2")), a1);
    EXPECT_EQ(registry.join(QStringLiteral("a1")), nullptr);
    EXPECT_EQ(registry.add_join(QStringLiteral("a4"), join("10.0.0.2")), a2);
    EXPECT_EQ(registry.join(QStringLiteral("b1")), b1);
    EXPECT_EQ(registry.joins().size(), 3);
}
