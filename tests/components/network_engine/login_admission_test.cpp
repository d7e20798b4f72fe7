// How the host shares its places for logins in progress between peer addresses: a stream of
// logins from many addresses never pushes out a login from an address holding less than they
// do, an address past its share gives way itself, and one address may open only so many
// connections a second.
#include <algorithm>
#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include "components/network_engine/login_admission.h"

using network_engine::LoginAdmission;
using namespace std::chrono_literals;

namespace {

// The logins in progress, oldest first, after one arrives from newcomer.
void arrive(QVector<QString> &pending, const QString &newcomer)
{
    QVector<int> cut = LoginAdmission::make_room(pending, newcomer);
    std::sort(cut.begin(), cut.end(), std::greater<int>());
    for (const int i : cut)
        pending.remove(i);
    pending.append(newcomer);
}

QString flooder(int i)
{
    return QStringLiteral("127.0.0.%1").arg(10 + i);
}

} // namespace

TEST(LoginAdmission, AStreamFromManyAddressesNeverCutsOffARealLogin)
{
    for (const int addresses : {1, 2, 5, 12, LoginAdmission::MAX_PENDING_LOGINS - 1}) {
        QVector<QString> pending;
        for (int i = 0; i < 40; ++i)
            arrive(pending, flooder(i % addresses));
        const QString real = QStringLiteral("127.0.0.2");
        arrive(pending, real);
        for (int i = 0; i < 2000; ++i) {
            arrive(pending, flooder(i % addresses));
            ASSERT_TRUE(pending.contains(real)) << addresses << " addresses, arrival " << i;
            ASSERT_LE(pending.size(), LoginAdmission::MAX_PENDING_LOGINS);
        }
    }
}

TEST(LoginAdmission, WhoGivesWayForANewcomer)
{
    const QString a = QStringLiteral("10.0.0.1");
    const QString b = QStringLiteral("10.0.0.2");
    QVector<QString> sixteen_alone; // sixteen addresses holding one place each
    for (int i = 0; i < LoginAdmission::MAX_PENDING_LOGINS; ++i)
        sixteen_alone.append(QStringLiteral("10.1.0.%1").arg(i));
    QVector<QString> b_busiest = sixteen_alone.mid(2);
    b_busiest.insert(3, b);
    b_busiest.insert(9, b);
    struct Case
    {
        const char *what;
        QVector<QString> pending;
        QString newcomer;
        QVector<int> cut;
    };
    const Case cases[] = {
        {"room to spare", {a, b, a}, b, {}},
        {"an address at its share gives way itself", {a, b, a}, a, {0}},
        {"the busiest address gives way, oldest first", b_busiest, a, {3}},
        {"among equals the newcomer's own oldest goes", sixteen_alone, sixteen_alone.at(5), {5}},
        {"a fresh address takes the oldest place of equals", sixteen_alone, a, {0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LoginAdmission::make_room(c.pending, c.newcomer), c.cut) << c.what;
}

TEST(LoginAdmission, OneAddressOpensOnlySoManyConnectionsASecond)
{
    LoginAdmission admission;
    const auto t0 = LoginAdmission::Clock::time_point{} + 1000s;
    const QString a = QStringLiteral("10.2.0.1");
    for (int i = 0; i < LoginAdmission::MAX_CONNECTS_PER_SECOND; ++i)
        EXPECT_TRUE(admission.take_connection(a, t0 + 10ms * i));
    EXPECT_FALSE(admission.take_connection(a, t0 + 500ms));
    EXPECT_TRUE(admission.take_connection(QStringLiteral("10.2.0.2"), t0 + 500ms));
    EXPECT_TRUE(admission.take_connection(a, t0 + 1s));
}
