// A host registers at a relay with its key and an operator reaches it by device ID alone; a
// forged registration is refused and a relay that goes away shows as unreachable.
#include <chrono>
#include <thread>

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

#include "components/crypto_protocol.h"
#include "components/network_engine.h"
#include "components/network_engine/line_socket.h"

using namespace crypto_protocol;
using namespace network_engine;
using namespace std::chrono_literals;

namespace {

template <typename Pred> bool wait_for(Pred pred, std::chrono::milliseconds limit = 8000ms)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until && !pred())
        std::this_thread::sleep_for(20ms);
    return pred();
}

class RelayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("HOME", home.path().toUtf8());
        audit = std::make_unique<AuditLogger>(home.filePath(QStringLiteral("relay")));
        relay = std::make_unique<R17RelayServer>(0, QStringLiteral("127.0.0.1"), *audit);
        relay_port = relay->start();
        host_id = std::make_unique<DeviceIdentity>(home.filePath(QStringLiteral("host")));
        host_id->set_unattended_password(QStringLiteral("kalici-parola-1"));
        host_id->set_listen_port(0);
        host_id->set_relay_host(QStringLiteral("127.0.0.1"));
        host_id->set_relay_port(relay_port);
        operator_id = std::make_unique<DeviceIdentity>(home.filePath(QStringLiteral("operator")));
        operator_id->set_relay_host(QStringLiteral("127.0.0.1"));
        operator_id->set_relay_port(relay_port);
        server = std::make_unique<R17HostServer>(*host_id, QString(), *audit);
        server->set_bind_host(QStringLiteral("127.0.0.1"));
        server->set_on_relay_status([this](const QString &status, const QString &) {
            std::lock_guard<std::mutex> lock(statuses_mutex);
            statuses << status;
        });
        server->start();
    }

    // The server's threads call back into this fixture: stop them before its members go.
    void TearDown() override
    {
        server->stop();
        relay->stop();
    }

    ChannelPtr connect_by_id(const QString &id)
    {
        ConnectRequest r;
        r.identity = operator_id.get();
        r.target_input = id;
        r.password = QStringLiteral("kalici-parola-1");
        r.trust_callback = [](const QString &, const QString &) {
            return true;
        };
        return connect_to_remote_device(r);
    }

    QTemporaryDir home;
    std::unique_ptr<AuditLogger> audit;
    std::unique_ptr<R17RelayServer> relay;
    int relay_port = 0;
    std::unique_ptr<DeviceIdentity> host_id;
    std::unique_ptr<DeviceIdentity> operator_id;
    std::unique_ptr<R17HostServer> server;
    std::mutex statuses_mutex;
    QStringList statuses;
};

} // namespace

TEST_F(RelayTest, OperatorReachesARegisteredHostByIdAlone)
{
    ASSERT_TRUE(wait_for([&] {
        return server->relay_status() == QLatin1String("registered");
    }));
    EXPECT_EQ(relay->registered_devices(), QStringList{host_id->device_id()});
    ChannelPtr ch = connect_by_id(format_device_id(host_id->device_id()));
    EXPECT_EQ(ch->peer_device_id(), host_id->device_id());
    EXPECT_EQ(ch->peer_fingerprint(), host_id->fingerprint())
        << "end to end: the relay holds no key";
    EXPECT_EQ(ch->session_mode(), QStringLiteral("full"));
    ch->close();

    try {
        connect_by_id(QStringLiteral("123456789"));
        FAIL() << "an unknown device was reached";
    } catch (const SecurityError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Cihaz çevrimdışı")))
            << e.what();
    }
}

TEST_F(RelayTest, ForgedRegistrationIsRefused)
{
    const int fd = connect_tcp_within(QStringLiteral("127.0.0.1"), relay_port, 2000);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(read_json_line(fd, 2000).has_value());
    QJsonObject reg;
    reg.insert(QStringLiteral("op"), QStringLiteral("register"));
    reg.insert(QStringLiteral("device_id"), host_id->device_id()); // someone else's ID
    reg.insert(QStringLiteral("public_key"), operator_id->public_key_b64());
    reg.insert(QStringLiteral("time"), double(QDateTime::currentSecsSinceEpoch()));
    reg.insert(QStringLiteral("signature"), QString());
    ASSERT_TRUE(write_json_line(fd, reg));
    const std::optional<QJsonObject> answer = read_json_line(fd, 2000);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->value(QStringLiteral("op")).toString(), QStringLiteral("rejected"));
    ::close(fd);
}

TEST_F(RelayTest, RelayDownShowsUnreachable)
{
    ASSERT_TRUE(wait_for([&] {
        return server->relay_status() == QLatin1String("registered");
    }));
    relay->stop();
    ASSERT_TRUE(wait_for([&] {
        return server->relay_status() == QLatin1String("unreachable");
    }));
    std::lock_guard<std::mutex> lock(statuses_mutex);
    EXPECT_TRUE(statuses.contains(QStringLiteral("registered")));
    EXPECT_EQ(statuses.last(), QStringLiteral("unreachable"));
}
