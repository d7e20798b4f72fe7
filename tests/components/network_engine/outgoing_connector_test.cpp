// Connecting by device ID when the local network is not to be trusted: an impostor announces
// the ID of a real host from another address and answers as itself. The connector must refuse
// it before the operator is asked anything, go on to the real device where it knows one (at
// another announced address, or through the relay), and prefer a saved address to any
// announcement.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "components/crypto_protocol.h"
#include "components/network_engine.h"
#include "tests/components/network_engine/lan_datagrams.h"
#include "tests/support/loopback_sockets.h"

using namespace crypto_protocol;
using namespace network_engine;

namespace {

const char *const REAL_HOST = "127.0.0.1";
const char *const IMPOSTOR_HOST = "127.0.0.2";
const char *const SILENT_HOST = "127.0.0.3";
const QString PASSWORD = QStringLiteral("gecici12");

// An announcement of id with host_port, sent from the given loopback address.
void announce_from(const char *source, int to_port, const QString &id, int host_port)
{
    send_datagram(to_port, announcement_of(id, host_port), source);
}

struct Host
{
    std::unique_ptr<DeviceIdentity> identity;
    std::unique_ptr<AuditLogger> audit;
    std::unique_ptr<R17HostServer> server;
    int port = 0;

    Host(const QString &dir, const char *bind, int relay_port)
    {
        identity = std::make_unique<DeviceIdentity>(dir);
        identity->set_listen_port(0);
        identity->set_relay_host(QStringLiteral("127.0.0.1"));
        identity->set_relay_port(relay_port);
        audit = std::make_unique<AuditLogger>(identity->config_dir());
        // The impostor knows the password too: only the device's key can tell it apart.
        server = std::make_unique<R17HostServer>(*identity, PASSWORD, *audit);
        server->set_bind_host(QString::fromLatin1(bind));
        port = server->start();
    }
};

// Silent: an address that accepts the connection and never says a word.
enum class Claim { Impostor, Real, Silent };

struct Case
{
    const char *name;
    QVector<Claim> announced; // in the order heard
    bool saved_contact;
    bool pinned;
    bool reaches_real; // else refused with the text below
    const char *error_start;
    int trust_questions;
    bool impostor_contacted;
    /// The real host is registered at a running relay; otherwise the relay port is closed.
    bool relay_up = false;
};

} // namespace

class OutgoingConnectorTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        qputenv("HOME", home.path().toUtf8());
        qputenv("QUORVEL_LAN_BROADCAST", "127.255.255.255");
        // A port that refuses connections, unless the case has the real host on a relay.
        int relay_port = 0;
        closed_relay = loopback_sockets::refusing_port(&relay_port);
        if (GetParam().relay_up) {
            relay_audit = std::make_unique<AuditLogger>(home.filePath(QStringLiteral("relay")));
            relay = std::make_unique<R17RelayServer>(0, QStringLiteral("127.0.0.1"), *relay_audit);
            relay_port = relay->start();
        }

        real = std::make_unique<Host>(home.filePath(QStringLiteral("real")), REAL_HOST, relay_port);
        impostor = std::make_unique<Host>(
            home.filePath(QStringLiteral("impostor")), IMPOSTOR_HOST, relay_port);
        client = std::make_unique<DeviceIdentity>(home.filePath(QStringLiteral("client")));
        client->set_relay_host(QStringLiteral("127.0.0.1"));
        client->set_relay_port(relay_port);
        lan_port = random_discovery_port();
        lan = std::make_unique<R17LanDiscoveryService>(*client, lan_port);
        lan->start();
        if (relay) {
            ASSERT_TRUE(wait_for([&] {
                return relay->registered_devices().contains(real->identity->device_id());
            }));
        }
    }

    void TearDown() override
    {
        lan->stop();
        real->server->stop();
        impostor->server->stop();
        if (relay)
            relay->stop();
        closed_relay.reset();
        silent.reset();
    }

    // A socket on SILENT_HOST that listens and never accepts: connections wait in its backlog.
    int silent_port()
    {
        silent = socket_platform::listen_tcp4(QString::fromLatin1(SILENT_HOST), 0, 4);
        return socket_platform::local_port(silent.get());
    }

    QTemporaryDir home;
    socket_platform::UniqueSocket closed_relay;
    socket_platform::UniqueSocket silent;
    std::unique_ptr<AuditLogger> relay_audit;
    std::unique_ptr<R17RelayServer> relay;
    std::unique_ptr<Host> real;
    std::unique_ptr<Host> impostor;
    std::unique_ptr<DeviceIdentity> client;
    int lan_port = 0;
    std::unique_ptr<R17LanDiscoveryService> lan;
};

TEST_P(OutgoingConnectorTest, TheDeviceThatAnswersMustHaveTheTypedId)
{
    const Case &c = GetParam();
    const QString id = real->identity->device_id();
    int heard = 0;
    for (const Claim claim : c.announced) {
        if (claim == Claim::Impostor)
            announce_from(IMPOSTOR_HOST, lan_port, id, impostor->port);
        else if (claim == Claim::Silent)
            announce_from(SILENT_HOST, lan_port, id, silent_port());
        else
            announce_from(REAL_HOST, lan_port, id, real->port);
        ++heard;
        ASSERT_TRUE(wait_for([&] {
            return lan->claims_for(id).size() == heard;
        }));
    }

    ConnectRequest r;
    r.identity = client.get();
    r.target_input = format_device_id(id);
    r.password = PASSWORD;
    r.lan_discovery = lan.get();
    if (c.saved_contact)
        r.saved_contacts = {OrderedRecord{{QStringLiteral("id"), id},
            {QStringLiteral("host"), QString::fromLatin1(REAL_HOST)},
            {QStringLiteral("port"), real->port}}};
    if (c.pinned)
        r.expected_fingerprint = real->identity->fingerprint();
    QStringList statuses;
    r.status_callback = [&statuses](const QString &text) {
        statuses << text;
    };
    QStringList asked;
    r.trust_callback = [&asked](const QString &device, const QString &) {
        asked << device;
        return true;
    };

    try {
        ChannelPtr channel = connect_to_remote_device(r);
        EXPECT_TRUE(c.reaches_real) << c.name;
        EXPECT_EQ(channel->peer_device_id(), id);
        EXPECT_EQ(channel->peer_fingerprint(), real->identity->fingerprint());
        channel->close();
    } catch (const SecurityError &e) {
        EXPECT_FALSE(c.reaches_real) << c.name << ": " << e.what();
        EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.error_start)))
            << c.name << ": " << e.what();
    }
    EXPECT_EQ(asked.size(), c.trust_questions) << c.name;
    for (const QString &device : asked)
        EXPECT_EQ(device, id);
    const QString impostor_address = QStringLiteral("Bağlanılıyor: %1:%2")
                                         .arg(QString::fromLatin1(IMPOSTOR_HOST))
                                         .arg(impostor->port);
    EXPECT_EQ(statuses.contains(impostor_address), c.impostor_contacted) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Claims, OutgoingConnectorTest,
    ::testing::Values(
        Case{"impostor alone", {Claim::Impostor}, false, false, false,
            "Yanıt veren cihazın kimliği aranan cihaz kimliğiyle eşleşmiyor", 0, true},
        Case{"impostor heard first", {Claim::Impostor, Claim::Real}, false, false, true, "", 1,
            true},
        Case{"saved address first", {Claim::Impostor}, true, false, true, "", 1, false},
        Case{"pinned, impostor alone", {Claim::Impostor}, false, true, false,
            "Karşı cihazın parmak izi kayıtlı parmak iziyle eşleşmiyor", 0, true},
        Case{"pinned, impostor heard first", {Claim::Impostor, Claim::Real}, false, true, true, "",
            0, true},
        // One forged announcement must not hide the real host that the relay can reach.
        Case{"impostor alone, real host on the relay", {Claim::Impostor}, false, false, true, "", 1,
            true, true},
        Case{"pinned, impostor alone, real host on the relay", {Claim::Impostor}, false, true, true,
            "", 0, true, true},
        Case{"silent claim, real host on the relay", {Claim::Silent}, false, false, true, "", 1,
            false, true}));
