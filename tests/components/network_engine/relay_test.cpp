// A host registers at a relay with its key and an operator reaches it by device ID alone; a
// forged registration is refused and a relay that goes away shows as unreachable. Other
// machines are played by sockets bound to other loopback addresses (127.0.0.2, 127.0.0.3).
#include <chrono>
#include <thread>

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "components/crypto_protocol.h"
#include "components/network_engine.h"
#include "components/network_engine/line_socket.h"
#include "components/network_engine/relay_protocol.h"
#include "components/network_engine/relay_registry.h"
#include "tests/support/loopback_sockets.h"

using namespace crypto_protocol;
using namespace network_engine;
using namespace std::chrono_literals;
using loopback_sockets::connect_from;
using socket_platform::NativeSocket;
using socket_platform::UniqueSocket;

namespace {

template <typename Pred> bool wait_for(Pred pred, std::chrono::milliseconds limit = 8000ms)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until && !pred())
        std::this_thread::sleep_for(20ms);
    return pred();
}

bool send_join(NativeSocket fd, const QString &device_id)
{
    QJsonObject join;
    join.insert(QStringLiteral("op"), QStringLiteral("join"));
    join.insert(QStringLiteral("device_id"), device_id);
    return read_json_line(fd, 2000).has_value() && write_json_line(fd, join);
}

// Registers identity on fd with "time" written as the literal time_text (left out when empty)
// and a signature over signed_time; the relay's answer.
std::optional<QJsonObject> register_as(NativeSocket fd, const DeviceIdentity &identity,
    const QByteArray &time_text, qint64 signed_time)
{
    const std::optional<QJsonObject> hello = read_json_line(fd, 2000);
    if (!hello)
        return std::nullopt;
    const QString nonce = hello->value(QStringLiteral("nonce")).toString();
    QJsonObject reg;
    reg.insert(QStringLiteral("op"), QStringLiteral("register"));
    reg.insert(QStringLiteral("device_id"), identity.device_id());
    reg.insert(QStringLiteral("public_key"), identity.public_key_b64());
    reg.insert(QStringLiteral("signature"),
        QString::fromLatin1(sign_as_device(
            identity, relay_protocol::register_message(identity.device_id(), signed_time, nonce))
                                .toBase64()));
    // Written by hand so that the number reaches the relay exactly as spelt.
    QByteArray line = QJsonDocument(reg).toJson(QJsonDocument::Compact);
    if (!time_text.isEmpty())
        line.insert(line.size() - 1, ",\"time\":" + time_text);
    line += '\n';
    if (socket_platform::send(fd, line.constData(), size_t(line.size())) != line.size())
        return std::nullopt;
    return read_json_line(fd, 2000);
}

QString op_of(const std::optional<QJsonObject> &line)
{
    return line ? line->value(QStringLiteral("op")).toString() : QStringLiteral("(nothing)");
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

    // Joins the host from source and logs in with password; no value when admitted.
    std::optional<ErrorReason> relayed_login(const char *source, const QString &password)
    {
        UniqueSocket fd = connect_from(source, relay_port);
        if (!send_join(fd.get(), host_id->device_id())
            || op_of(read_json_line(fd.get(), 8000)) != "joined")
            return ErrorReason::ConnectionLost;
        ClientLoginOptions options;
        options.identity = operator_id.get();
        options.password = password;
        options.trust_callback = [](const QString &, const QString &) {
            return true;
        };
        try {
            open_client_channel(fd.release(), options)->close();
            return std::nullopt;
        } catch (const SecurityError &e) {
            return e.reason();
        }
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

// Readable failures for the texts compared below (gtest finds this by argument lookup).
void PrintTo(const QString &text, std::ostream *os)
{
    *os << text.toStdString();
}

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
    const UniqueSocket connection(
        connect_tcp_within(QStringLiteral("127.0.0.1"), relay_port, 2000));
    ASSERT_TRUE(connection);
    const NativeSocket fd = connection.get();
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

TEST_F(RelayTest, RelayedGuessesLockOutOnlyTheOperatorWhoMadeThem)
{
    ASSERT_TRUE(wait_for([&] {
        return server->relay_status() == QLatin1String("registered");
    }));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(relayed_login("127.0.0.2", QStringLiteral("yanlis-parola")),
            ErrorReason::WrongPassword);
    EXPECT_EQ(
        relayed_login("127.0.0.2", QStringLiteral("kalici-parola-1")), ErrorReason::RateLimited)
        << "the guessing operator is locked out";
    EXPECT_EQ(relayed_login("127.0.0.3", QStringLiteral("kalici-parola-1")), std::nullopt)
        << "another operator coming through the same relay is not";
}

TEST_F(RelayTest, ANewerJoinFromOneAddressEvictsItsOldestWaitingJoin)
{
    // A registered host that never takes a connection, so that joins stay waiting.
    DeviceIdentity silent(home.filePath(QStringLiteral("silent")));
    const UniqueSocket host = connect_from("127.0.0.1", relay_port);
    const NativeSocket host_fd = host.get();
    ASSERT_EQ(
        op_of(register_as(host_fd, silent, QByteArray::number(QDateTime::currentSecsSinceEpoch()),
            QDateTime::currentSecsSinceEpoch())),
        QStringLiteral("registered"));
    std::vector<UniqueSocket> joins;
    for (int i = 0; i <= RelayRegistry::MAX_PENDING_JOINS_PER_ADDRESS; ++i) {
        joins.push_back(connect_from("127.0.0.2", relay_port));
        ASSERT_TRUE(send_join(joins.back().get(), silent.device_id()));
        ASSERT_EQ(op_of(read_json_line(host_fd, 2000)), QStringLiteral("incoming"));
    }
    const std::optional<QJsonObject> answer =
        read_json_line(joins.front().get(), R17RelayServer::JOIN_TIMEOUT_MS + 2000);
    EXPECT_EQ(op_of(answer), QStringLiteral("error"));
    EXPECT_EQ(answer->value(QStringLiteral("reason")).toString(),
        QStringLiteral(
            "Aynı adresten daha yeni bağlantı istekleri geldiği için bu istek kapatıldı."));
}

TEST_F(RelayTest, OneAddressFloodingTheRelayCannotKeepAHostAway)
{
    ASSERT_TRUE(wait_for([&] {
        return server->relay_status() == QLatin1String("registered");
    }));
    // Throw-away identities registering from one address, then idle sockets from it.
    std::vector<std::unique_ptr<DeviceIdentity>> throwaway;
    std::vector<UniqueSocket> flood;
    QStringList answers;
    for (int i = 0; i < RelayRegistry::MAX_REGISTRATIONS_PER_ADDRESS + 2; ++i) {
        throwaway.push_back(
            std::make_unique<DeviceIdentity>(home.filePath(QStringLiteral("throwaway-%1").arg(i))));
        flood.push_back(connect_from("127.0.0.2", relay_port));
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const std::optional<QJsonObject> answer =
            register_as(flood.back().get(), *throwaway.back(), QByteArray::number(now), now);
        answers << op_of(answer) + QLatin1Char(' ')
                + (answer ? answer->value(QStringLiteral("reason")).toString() : QString());
    }
    EXPECT_EQ(answers.filter(QStringLiteral("registered")).size(),
        RelayRegistry::MAX_REGISTRATIONS_PER_ADDRESS);
    EXPECT_EQ(
        answers.last(), QStringLiteral("rejected Bu adresten kayıtlı cihaz sayısı sınıra ulaştı."));
    for (int i = 0; i < R17RelayServer::MAX_CONNECTIONS; ++i)
        flood.push_back(connect_from("127.0.0.2", relay_port));

    // A host that registers now, from another address, is registered and can be reached, at
    // once and not only after the idle sockets time out.
    DeviceIdentity late(home.filePath(QStringLiteral("late")));
    const UniqueSocket late_host = connect_from("127.0.0.1", relay_port);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    EXPECT_EQ(op_of(register_as(late_host.get(), late, QByteArray::number(now), now)),
        QStringLiteral("registered"));
    const UniqueSocket operator_side = connect_from("127.0.0.3", relay_port);
    EXPECT_TRUE(send_join(operator_side.get(), late.device_id()));
    EXPECT_EQ(op_of(read_json_line(late_host.get(), 2000)), QStringLiteral("incoming"));
}

TEST_F(RelayTest, RegistrationTimeIsCheckedWithoutOverflow)
{
    DeviceIdentity spare(home.filePath(QStringLiteral("spare")));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QByteArray now_text = QByteArray::number(now);
    struct Case
    {
        QByteArray time_text;
        qint64 signed_time;
        const char *expected;
    };
    const Case cases[] = {
        {"-9223372036854775808", std::numeric_limits<qint64>::min(), "rejected"},
        {"9223372036854775807", std::numeric_limits<qint64>::max(), "rejected"},
        {"9223372036854775808", now, "rejected"},
        {"1e300", now, "rejected"},
        {"-1e300", now, "rejected"},
        {"1e999", now, "(nothing)"}, // not JSON to Qt: the line is dropped with the connection
        {"\"" + now_text + "\"", now, "rejected"},
        {"null", now, "rejected"},
        {"true", now, "rejected"},
        {"[" + now_text + "]", now, "rejected"},
        {"", now, "rejected"}, // no time at all
        {now_text + ".5", now, "rejected"},
        {"0", 0, "rejected"},
        {QByteArray::number(now - 86400), now - 86400, "rejected"},
        {QByteArray::number(now + 86400), now + 86400, "rejected"},
        {QByteArray::number(now - 200), now - 200, "registered"},
        {QByteArray::number(now + 200), now + 200, "registered"},
        {now_text + ".0", now, "registered"},
        {now_text, now, "registered"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time_text.toStdString());
        const UniqueSocket fd = connect_from("127.0.0.1", relay_port);
        ASSERT_TRUE(fd) << "the relay is still there";
        EXPECT_EQ(op_of(register_as(fd.get(), spare, c.time_text, c.signed_time)),
            QString::fromLatin1(c.expected));
    }
}
