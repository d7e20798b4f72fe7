// The host server against hostile peers on 127.0.0.0/8: idle sockets and streams of
// ClientHellos from many addresses, direct and through the relay, a fingerprint answered late,
// answers that are not guesses, guesses that spend the overall budget, an operator that stops
// reading and one that sends an oversized record.
#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <thread>

#include <QFile>
#include <QJsonObject>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "components/crypto_protocol/handshake_messages.h"
#include "components/network_engine/line_socket.h"
#include "components/network_engine/login_admission.h"
#include "tests/components/crypto_protocol/scripted_client.h"
#include "tests/components/network_engine/host_server_fixture.h"

namespace {

// A TCP connection to the host that leaves from the given loopback address, so that one test
// can stand for many peers.
int connect_from(const QString &source, int port, int receive_buffer = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receive_buffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.toLatin1().constData(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(port));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0
        || ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
        ADD_FAILURE() << "no connection from " << source.toStdString();
        ::close(fd);
        return -1;
    }
    return fd;
}

// Polls until pred holds or the limit passes; returns pred's last answer.
template <typename Pred> bool eventually(Pred pred, std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!pred() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    return pred();
}

// The first message of a login and nothing after it.
void send_client_hello_only(int fd)
{
    QByteArray hello("\x00\x00\x00\x44QVH1", 8);
    for (int i = 0; i < 64; ++i)
        hello.append(char(0x21 + i));
    ::send(fd, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL);
}

// A stream of logins that each stop after their ClientHello, from twelve loopback addresses
// in turn, one every 20 ms, each connection left open. With a device ID, each goes through
// the relay at port: a join for that device, then the ClientHello behind it. Runs until
// destroyed, a minute at most.
class HelloStream
{
public:
    explicit HelloStream(int port, const QString &join_id = QString())
        : m_thread([this, port, join_id] {
            run(port, join_id);
        })
    {
    }

    ~HelloStream()
    {
        m_stop = true;
        m_thread.join();
        for (const int fd : m_open)
            ::close(fd);
    }

    int sent() const { return m_sent; }

private:
    void run(int port, const QString &join_id)
    {
        QJsonObject join;
        join.insert(QStringLiteral("op"), QStringLiteral("join"));
        join.insert(QStringLiteral("device_id"), join_id);
        for (int i = 0; i < 3000 && !m_stop; ++i) {
            const int fd = connect_from(QStringLiteral("127.0.0.%1").arg(10 + i % 12), port);
            if (fd >= 0) {
                if (!join_id.isEmpty())
                    write_json_line(fd, join);
                send_client_hello_only(fd);
                m_open.push_back(fd);
                ++m_sent;
            }
            while (m_open.size() > 200) {
                ::close(m_open.front());
                m_open.pop_front();
            }
            std::this_thread::sleep_for(20ms);
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<int> m_sent{0};
    std::deque<int> m_open; // the stream's thread only, until it has ended
    std::thread m_thread;
};

} // namespace

TEST_F(HostServerTest, AStreamOfClientHellosFromTwelveAddressesLeavesRoomForARealLogin)
{
    HelloStream stream(port);
    std::this_thread::sleep_for(1s); // every place for a login is taken by now
    for (int i = 0; i < 3; ++i) {
        ChannelPtr ch;
        EXPECT_NO_THROW(ch = connect(QStringLiteral("kalici-parola-1"))) << "login " << i;
        if (ch)
            ch->close();
    }
    EXPECT_GT(stream.sent(), 2 * LoginAdmission::MAX_PENDING_LOGINS);
}

TEST_F(HostServerTest, IdleSocketsDoNotKeepARealOperatorOut)
{
    // Silent ones and ones that stop after their ClientHello, from twenty addresses and from
    // the operator's own; more than the host serves at once.
    std::vector<int> idle;
    for (int i = 0; i < 44; ++i) {
        const QString source =
            i < 4 ? QStringLiteral("127.0.0.1") : QStringLiteral("127.0.0.%1").arg(2 + i / 2);
        const int fd = connect_from(source, port);
        if (fd >= 0 && i % 2 == 1)
            send_client_hello_only(fd);
        idle.push_back(fd);
    }
    std::this_thread::sleep_for(300ms); // let the host take them all
    const auto t0 = std::chrono::steady_clock::now();
    ChannelPtr ch;
    EXPECT_NO_THROW(ch = connect(QStringLiteral("kalici-parola-1")));
    // Well inside the login deadline: room was made, not waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 8s);
    if (ch)
        ch->close();
    for (const int fd : idle)
        ::close(fd);
}

TEST_F(HostServerTest, AFingerprintAnsweredLateReconnectsWithoutAskingAgain)
{
    // The host does not keep a login open while the operator reads; the connector comes back
    // with the fingerprint the operator accepted.
    int asked = 0;
    ConnectRequest r;
    r.identity = client_id.get();
    r.target_input = QStringLiteral("127.0.0.1:%1").arg(port);
    r.password = QStringLiteral("kalici-parola-1");
    r.trust_callback = [&asked](const QString &, const QString &) {
        ++asked;
        std::this_thread::sleep_for(12s);
        return true;
    };
    ChannelPtr ch;
    ASSERT_NO_THROW(ch = connect_to_remote_device(r));
    EXPECT_EQ(ch->peer_fingerprint(), host_id->fingerprint());
    EXPECT_EQ(asked, 1);
    ch->close();
}

TEST_F(HostServerTest, AnswersThatAreNotAGuessStillCountAsOne)
{
    // Closing after the offer, a malformed answer and pA = w·M with the right password: each
    // costs a try, so five of them lock the address out like five wrong passwords.
    const ScriptedClient::ReplyMaker makers[] = {
        [](const PakeOffer &) {
            return std::nullopt;
        },
        [](const PakeOffer &) {
            return QByteArray(1, '\0');
        },
        [](const PakeOffer &o) {
            return ScriptedClient::blinding_only_reply(o, QStringLiteral("kalici-parola-1"));
        },
    };
    for (int i = 0; i < 5; ++i) {
        const int fd = connect_tcp_within(QStringLiteral("127.0.0.1"), port, 2000);
        ASSERT_GE(fd, 0);
        ScriptedClient(fd, *client_id).run(makers[i % 3]);
    }
    // The host settles the last attempt after its client has gone.
    EXPECT_TRUE(eventually(
        [this] {
            return refusal(QStringLiteral("kalici-parola-1")) == ErrorReason::RateLimited;
        },
        5s));
}

TEST_F(HostServerTest, ParallelGuessesFromOneAddressAreCheckedAtMostFiveTimes)
{
    std::vector<std::future<ErrorReason>> guesses;
    for (int i = 0; i < 31; ++i) {
        guesses.push_back(std::async(std::launch::async, [this, i] {
            return refusal(QStringLiteral("yanlis%1").arg(i));
        }));
    }
    // The others were turned away unchecked: rate limited, or cut off to make room.
    int checked = 0;
    for (auto &g : guesses)
        checked += g.get() == ErrorReason::WrongPassword ? 1 : 0;
    EXPECT_LE(checked, 5);
}

TEST_F(HostServerTest, GuessesFromAFewAddressesLeaveBothPasswordsUsable)
{
    auto login_from = [this](const QString &source, const QString &password) {
        ClientLoginOptions o;
        o.identity = client_id.get();
        o.password = password;
        o.trust_callback = [](const QString &, const QString &) {
            return true;
        };
        try {
            open_client_channel(connect_from(source, port), o)->close();
            return ErrorReason::Other;
        } catch (const SecurityError &e) {
            return e.reason();
        }
    };
    // Four wrong guesses from each of five addresses: none locked out, the overall budget spent.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(
            login_from(QStringLiteral("127.0.1.%1").arg(1 + i / 4), QStringLiteral("x%1").arg(i)),
            ErrorReason::WrongPassword);
    // The owner, from an address that has not failed, with either password: slowed, admitted.
    EXPECT_EQ(login_from(QStringLiteral("127.0.2.1"), QStringLiteral("kalici-parola-1")),
        ErrorReason::Other);
    EXPECT_EQ(
        login_from(QStringLiteral("127.0.2.2"), QStringLiteral("gecici12")), ErrorReason::Other);
    EXPECT_EQ(login_from(QStringLiteral("127.0.1.1"), QStringLiteral("kalici-parola-1")),
        ErrorReason::Other)
        << "an address below its own limit is not refused either";
    EXPECT_TRUE(audit_has(QStringLiteral("Gelen oturum açıldı")));
}

TEST_F(HostServerTest, AnOperatorThatStopsReadingIsCutOffAndTheHostCarriesOn)
{
    const auto one_session = [this] {
        return server->active_sessions().size() == 1;
    };
    {
        QFile big(server->file_policy().root() + QStringLiteral("/buyuk.bin"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write(QByteArray(6 * 1024 * 1024, 'q'));
    }
    ClientLoginOptions o;
    o.identity = client_id.get();
    o.password = QStringLiteral("kalici-parola-1");
    o.requested_mode = QStringLiteral("file_only");
    o.trust_callback = [](const QString &, const QString &) {
        return true;
    };
    ChannelPtr stalled =
        open_client_channel(connect_from(QStringLiteral("127.0.0.1"), port, 4096), o);
    QJsonObject req;
    req.insert(QStringLiteral("op"), QStringLiteral("download"));
    req.insert(QStringLiteral("transfer_id"), QStringLiteral("t1"));
    req.insert(QStringLiteral("path"), QStringLiteral("buyuk.bin"));
    stalled->send_json(MSG_FILE_REQ, req);
    req.insert(QStringLiteral("op"), QStringLiteral("download_chunk"));
    req.insert(QStringLiteral("length"), 512 * 1024);
    for (int i = 0; i < 12; ++i) {
        req.insert(QStringLiteral("offset"), i * 512 * 1024);
        stalled->send_json(MSG_FILE_REQ, req);
    }
    // Nothing is read from now on, but the operator keeps saying it is there.
    ASSERT_TRUE(eventually(one_session, 3s));
    const QString stalled_id = server->active_sessions().firstKey();
    std::this_thread::sleep_for(2s);
    // The host's user is not held up behind the stalled send.
    auto chat = std::async(std::launch::async, [&] {
        return server->send_chat(stalled_id, QStringLiteral("orada mısınız?"));
    });
    const bool chat_answered = chat.wait_for(5s) == std::future_status::ready;
    const auto until = std::chrono::steady_clock::now() + 40s;
    while (!server->active_sessions().isEmpty() && std::chrono::steady_clock::now() < until) {
        try {
            stalled->send_packet(MSG_PING, "burada");
        } catch (const SecurityError &) {
        }
        std::this_thread::sleep_for(500ms);
    }
    EXPECT_TRUE(server->active_sessions().isEmpty());
    stalled->close();
    EXPECT_TRUE(chat_answered);
    ChannelPtr other = connect(QStringLiteral("kalici-parola-1"), QStringLiteral("file_only"));
    EXPECT_EQ(other->session_mode(), QStringLiteral("file_only"));
    ASSERT_TRUE(eventually(one_session, 3s));
    EXPECT_TRUE(server->send_chat(server->active_sessions().firstKey(), QStringLiteral("merhaba")));
    EXPECT_EQ(next_of(other, MSG_CHAT).value(QStringLiteral("text")).toString(),
        QStringLiteral("merhaba"));
    other->close();
}

namespace {

// A relay on 127.0.0.1 that both the host and the client use, with the host registered at it.
std::unique_ptr<R17RelayServer> relay_for(DeviceIdentity &host, DeviceIdentity &client,
    AuditLogger &audit, R17HostServer &server, int &port)
{
    server.stop();
    auto relay = std::make_unique<R17RelayServer>(0, QStringLiteral("127.0.0.1"), audit);
    const int relay_port = relay->start();
    for (DeviceIdentity *id : {&host, &client}) {
        id->set_relay_host(QStringLiteral("127.0.0.1"));
        id->set_relay_port(relay_port);
    }
    port = server.start();
    EXPECT_TRUE(eventually(
        [&] {
            return relay->registered_devices().contains(host.device_id());
        },
        8s));
    return relay;
}

// The owner connecting to host by its device ID with the unattended password.
ConnectRequest by_id(DeviceIdentity &client, const DeviceIdentity &host)
{
    ConnectRequest r;
    r.identity = &client;
    r.target_input = host.device_id();
    r.password = QStringLiteral("kalici-parola-1");
    r.trust_callback = [](const QString &, const QString &) {
        return true;
    };
    return r;
}

} // namespace

TEST_F(HostServerTest, IdleRelayedJoinsDoNotKeepARelayedOperatorOut)
{
    const std::unique_ptr<R17RelayServer> relay =
        relay_for(*host_id, *client_id, *audit, *server, port);
    const int relay_port = relay->port();

    // Operators that join through the relay and then say nothing, a few from the operator's
    // own address and the rest from many others.
    std::vector<int> idle;
    QJsonObject join;
    join.insert(QStringLiteral("op"), QStringLiteral("join"));
    join.insert(QStringLiteral("device_id"), host_id->device_id());
    for (int i = 0; i < 34; ++i) {
        const int fd = connect_from(
            i < 4 ? QStringLiteral("127.0.0.1") : QStringLiteral("127.0.0.%1").arg(2 + i / 2),
            relay_port);
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(read_json_line(fd, 2000));
        EXPECT_TRUE(write_json_line(fd, join));
        idle.push_back(fd);
    }
    for (const int fd : idle)
        read_json_line(fd, 3000); // "joined": the host has taken the connection
    ChannelPtr ch;
    EXPECT_NO_THROW(ch = connect_to_remote_device(by_id(*client_id, *host_id)));
    if (ch)
        ch->close();
    for (const int fd : idle)
        ::close(fd);
    server->stop();
    relay->stop();
}

TEST_F(HostServerTest, AStreamOfRelayedClientHellosLeavesRoomForARelayedLogin)
{
    const std::unique_ptr<R17RelayServer> relay =
        relay_for(*host_id, *client_id, *audit, *server, port);
    {
        HelloStream stream(relay->port(), host_id->device_id());
        std::this_thread::sleep_for(1s);
        for (int i = 0; i < 3; ++i) {
            ChannelPtr ch;
            EXPECT_NO_THROW(ch = connect_to_remote_device(by_id(*client_id, *host_id)))
                << "login " << i;
            if (ch)
                ch->close();
        }
        EXPECT_GT(stream.sent(), 2 * LoginAdmission::MAX_PENDING_LOGINS);
    }
    server->stop();
    relay->stop();
}

TEST_F(HostServerTest, AnOversizedRecordIsDroppedUnreadAndTheSessionGoesOn)
{
    QStringList chats;
    std::mutex chats_mutex;
    server->set_on_chat([&](const QString &, const QString &, const QString &text) {
        std::lock_guard<std::mutex> lock(chats_mutex);
        chats << text.left(20);
    });
    ChannelPtr ch = connect(QStringLiteral("kalici-parola-1"), QStringLiteral("file_only"));
    // A chat line of a million tiny objects, within the frame but far beyond what a chat needs.
    QByteArray flood = "{\"text\":\"buyuk\",\"x\":[";
    for (int i = 0; i < 1000000; ++i)
        flood += i == 0 ? "{}" : ",{}";
    flood += "]}";
    ASSERT_GT(flood.size(), max_json_record_bytes(MSG_CHAT));
    ch->send_packet(MSG_CHAT, flood);
    QJsonObject small;
    small.insert(QStringLiteral("text"), QStringLiteral("kucuk"));
    ch->send_json(MSG_CHAT, small);
    EXPECT_TRUE(eventually(
        [&] {
            std::lock_guard<std::mutex> lock(chats_mutex);
            return !chats.isEmpty();
        },
        5s));
    {
        std::lock_guard<std::mutex> lock(chats_mutex);
        EXPECT_EQ(chats, QStringList{QStringLiteral("kucuk")});
    }
    EXPECT_TRUE(audit_has(QStringLiteral("Sınırı aşan oturum kaydı reddedildi")));
    ch->close();
}
