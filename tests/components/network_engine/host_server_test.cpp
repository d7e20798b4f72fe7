// A real host server and a real client on 127.0.0.1: logins with either password, refusals,
// approval, mode clamping, the remote command and file policy, the guessing limit, stop, and
// hostile peers: idle sockets, answers that are not guesses, and an operator that stops reading.
#include <chrono>
#include <future>
#include <thread>

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "components/crypto_protocol.h"
#include "components/crypto_protocol/handshake_messages.h"
#include "components/network_engine.h"
#include "components/network_engine/line_socket.h"
#include "tests/components/crypto_protocol/scripted_client.h"
#include "tests/components/network_engine/x_pointer.h"

using namespace crypto_protocol;
using namespace network_engine;
using namespace std::chrono_literals;

namespace {

class HostServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("HOME", home.path().toUtf8());
        host_id = std::make_unique<DeviceIdentity>(home.filePath(QStringLiteral("host")));
        client_id = std::make_unique<DeviceIdentity>(home.filePath(QStringLiteral("client")));
        client_id->set_device_name(QStringLiteral("Operatör"));
        host_id->set_unattended_password(QStringLiteral("kalici-parola-1"));
        host_id->set_listen_port(0);
        audit = std::make_unique<AuditLogger>(host_id->config_dir());
        server = std::make_unique<R17HostServer>(*host_id, QStringLiteral("gecici12"), *audit);
        server->set_bind_host(QStringLiteral("127.0.0.1"));
        port = server->start();
    }

    ChannelPtr connect(const QString &password, const QString &mode = QStringLiteral("full"))
    {
        ConnectRequest r;
        r.identity = client_id.get();
        r.target_input = QStringLiteral("127.0.0.1:%1").arg(port);
        r.password = password;
        r.requested_mode = mode;
        r.trust_callback = [](const QString &, const QString &) {
            return true;
        };
        return connect_to_remote_device(r);
    }

    ErrorReason refusal(const QString &password)
    {
        try {
            connect(password)->close();
        } catch (const SecurityError &e) {
            return e.reason();
        }
        return ErrorReason::Other;
    }

    // The next message of the given type, skipping frames, telemetry and keep-alives.
    static QJsonObject next_of(const ChannelPtr &ch, int type)
    {
        for (int i = 0; i < 2000; ++i) {
            const Packet p = ch->recv_packet();
            if (p.type == MSG_PING)
                ch->send_packet(MSG_PONG, p.payload);
            if (p.type == type)
                return QJsonDocument::fromJson(p.payload).object();
        }
        return {};
    }

    // The host writes its record after it has answered the client, so give it a moment.
    bool audit_has(const QString &title) const
    {
        const auto until = std::chrono::steady_clock::now() + 3s;
        do {
            for (const QJsonObject &e : audit->read_recent(200)) {
                if (e.value(QStringLiteral("title")).toString() == title)
                    return true;
            }
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }

    QTemporaryDir home;
    std::unique_ptr<DeviceIdentity> host_id;
    std::unique_ptr<DeviceIdentity> client_id;
    std::unique_ptr<AuditLogger> audit;
    std::unique_ptr<R17HostServer> server;
    int port = 0;
};

} // namespace

TEST_F(HostServerTest, BothPasswordsLogInAndAWrongOneIsRefused)
{
    ChannelPtr a = connect(QStringLiteral("gecici12"));
    EXPECT_EQ(a->session_mode(), QStringLiteral("full"));
    EXPECT_EQ(a->peer_device_id(), host_id->device_id());
    ChannelPtr b = connect(QStringLiteral("kalici-parola-1"), QStringLiteral("view"));
    EXPECT_EQ(b->session_mode(), QStringLiteral("view"));
    EXPECT_EQ(refusal(QStringLiteral("yanlis")), ErrorReason::WrongPassword);

    const QMap<QString, R17HostServer::SessionInfo> sessions = server->active_sessions();
    ASSERT_EQ(sessions.size(), 2);
    for (const auto &info : sessions)
        EXPECT_EQ(info.peer_device_id, client_id->device_id());
    EXPECT_TRUE(audit_has(QStringLiteral("Hatalı parola ile giriş denemesi")));
    for (const QJsonObject &e : audit->read_recent(200)) {
        EXPECT_FALSE(
            e.value(QStringLiteral("raw")).toString().contains(QStringLiteral("gecici12")));
        EXPECT_FALSE(
            e.value(QStringLiteral("raw")).toString().contains(QStringLiteral("kalici-parola-1")));
    }

    // Cutting one operator off tells it why and leaves the other one alone.
    ASSERT_TRUE(server->disconnect_peer(sessions.firstKey()));
    a->close();
    b->close();
}

TEST_F(HostServerTest, ModeIsNeverAboveThePolicy)
{
    struct Case
    {
        const char *allowed;
        const char *requested;
        const char *granted;
    };
    const Case cases[] = {{"full", "full", "full"}, {"full", "view", "view"}, {"full", "", "full"},
        {"view", "full", "view"}, {"view", "file_only", "view"}, {"file_only", "full", "file_only"},
        {"file_only", "view", "file_only"}, {"bogus", "full", "view"}};
    for (const Case &c : cases) {
        server->set_host_allowed_mode(QString::fromLatin1(c.allowed));
        ChannelPtr ch =
            connect(QStringLiteral("kalici-parola-1"), QString::fromLatin1(c.requested));
        EXPECT_EQ(ch->session_mode(), QString::fromLatin1(c.granted))
            << c.allowed << " " << c.requested;
        ch->close();
    }
}

TEST_F(HostServerTest, ApprovalGrantedRefusedThrowingAndTimedOut)
{
    server->set_approval_timeout(1500ms);
    std::atomic<int> asked{0};
    QString asked_name;
    server->set_on_approval_request(
        [&](const QString &, const QString &name, const QString &ip, const QString &mode) {
            ++asked;
            asked_name = name;
            EXPECT_EQ(ip, QStringLiteral("127.0.0.1"));
            return std::make_pair(true, mode);
        });
    connect(QStringLiteral("gecici12"))->close();
    EXPECT_EQ(asked.load(), 1);
    EXPECT_EQ(asked_name, QStringLiteral("Operatör"));

    // The unattended password never asks.
    connect(QStringLiteral("kalici-parola-1"))->close();
    EXPECT_EQ(asked.load(), 1);

    server->set_on_approval_request(
        [](const QString &, const QString &, const QString &, const QString &mode) {
            return std::make_pair(false, mode);
        });
    EXPECT_EQ(refusal(QStringLiteral("gecici12")), ErrorReason::RefusedByHost);
    server->set_on_approval_request([](const QString &, const QString &, const QString &,
                                        const QString &) -> std::pair<bool, QString> {
        throw std::runtime_error("kutu açılamadı");
    });
    EXPECT_EQ(refusal(QStringLiteral("gecici12")), ErrorReason::RefusedByHost);
    server->set_on_approval_request(
        [](const QString &, const QString &, const QString &, const QString &mode) {
            std::this_thread::sleep_for(3s);
            return std::make_pair(true, mode);
        });
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(refusal(QStringLiteral("gecici12")), ErrorReason::RefusedByHost);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s) << "the late Yes admits nobody";
    EXPECT_TRUE(audit_has(QStringLiteral("Gelen bağlantı onaylanmadı")));
}

TEST_F(HostServerTest, StopDoesNotWaitForAPendingApproval)
{
    std::promise<void> asked;
    server->set_on_approval_request(
        [&](const QString &, const QString &, const QString &, const QString &mode) {
            asked.set_value();
            std::this_thread::sleep_for(5s);
            return std::make_pair(true, mode);
        });
    auto attempt = std::async(std::launch::async, [this] {
        return refusal(QStringLiteral("gecici12"));
    });
    asked.get_future().wait();
    const auto t0 = std::chrono::steady_clock::now();
    server->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
    EXPECT_NE(attempt.get(), ErrorReason::Other);
    EXPECT_FALSE(server->running());
    // The same object starts again.
    port = server->start();
    server->set_on_approval_request(nullptr);
    connect(QStringLiteral("gecici12"))->close();
}

TEST_F(HostServerTest, RemoteCommandFollowsThePolicy)
{
    ChannelPtr ch = connect(QStringLiteral("kalici-parola-1"));
    QJsonObject cmd;
    cmd.insert(QStringLiteral("op"), QStringLiteral("exec"));
    cmd.insert(QStringLiteral("command"), QStringLiteral("echo uzaktan"));
    ch->send_json(MSG_CMD_REQ, cmd);
    EXPECT_EQ(next_of(ch, MSG_CMD_RESP).value(QStringLiteral("output")).toString(),
        QStringLiteral("Uzaktan komut çalıştırma bu bilgisayarda kapalı."));
    server->set_allow_remote_shell(true);
    ch->send_json(MSG_CMD_REQ, cmd);
    EXPECT_EQ(next_of(ch, MSG_CMD_RESP).value(QStringLiteral("output")).toString(),
        QStringLiteral("uzaktan\n"));
    ch->close();
}

TEST_F(HostServerTest, FilesStayInTheRootAndViewHasNone)
{
    ChannelPtr ch = connect(QStringLiteral("kalici-parola-1"), QStringLiteral("file_only"));
    QJsonObject req;
    req.insert(QStringLiteral("op"), QStringLiteral("list"));
    req.insert(QStringLiteral("path"), QString());
    ch->send_json(MSG_FILE_REQ, req);
    QJsonObject resp = next_of(ch, MSG_FILE_RESP);
    EXPECT_TRUE(resp.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(resp.value(QStringLiteral("path")).toString(), server->file_policy().root());
    req.insert(QStringLiteral("path"), QStringLiteral("../.."));
    ch->send_json(MSG_FILE_REQ, req);
    EXPECT_FALSE(next_of(ch, MSG_FILE_RESP).value(QStringLiteral("ok")).toBool());
    ch->close();

    ChannelPtr view = connect(QStringLiteral("kalici-parola-1"), QStringLiteral("view"));
    req.insert(QStringLiteral("path"), QString());
    view->send_json(MSG_FILE_REQ, req);
    resp = next_of(view, MSG_FILE_RESP);
    EXPECT_FALSE(resp.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(resp.value(QStringLiteral("error")).toString(),
        QStringLiteral("Bu oturumda dosya aktarım izni yok."));
    view->close();
}

TEST_F(HostServerTest, ScreenAndTelemetryReachTheOperator)
{
    ChannelPtr ch = connect(QStringLiteral("kalici-parola-1"), QStringLiteral("view"));
    const QJsonObject info = next_of(ch, MSG_SYS_INFO);
    EXPECT_FALSE(info.value(QStringLiteral("hostname")).toString().isEmpty());
    bool frame = false;
    for (int i = 0; i < 500 && !frame; ++i) {
        const Packet p = ch->recv_packet();
        frame = p.type == MSG_VIDEO_FRAME && p.payload.startsWith("QVF1");
        if (p.type == MSG_DISCONNECT)
            FAIL() << p.payload.toStdString();
    }
    EXPECT_TRUE(frame);
    ch->close();
}

TEST_F(HostServerTest, GuessingIsStoppedPerAddress)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(refusal(QStringLiteral("yanlis%1").arg(i)), ErrorReason::WrongPassword);
    // Locked out now, even with the right password.
    EXPECT_EQ(refusal(QStringLiteral("kalici-parola-1")), ErrorReason::RateLimited);
    EXPECT_TRUE(audit_has(QStringLiteral("Giriş denemesi engellendi")));
}

namespace {

void wait_for_frame(const ChannelPtr &ch)
{
    for (int i = 0; i < 500; ++i) {
        if (ch->recv_packet().type == MSG_VIDEO_FRAME)
            return;
    }
}

QJsonObject move_to(int x, int y)
{
    QJsonObject m;
    m.insert(QStringLiteral("action"), QStringLiteral("move"));
    m.insert(QStringLiteral("x"), x);
    m.insert(QStringLiteral("y"), y);
    m.insert(QStringLiteral("button"), QStringLiteral("left"));
    return m;
}

} // namespace

TEST_F(HostServerTest, OnlyFullControlMovesThePointer)
{
    ChannelPtr full = connect(QStringLiteral("kalici-parola-1"), QStringLiteral("full"));
    wait_for_frame(full);
    full->send_json(MSG_INPUT_MOUSE, move_to(321, 234));
    const auto until = std::chrono::steady_clock::now() + 3s;
    while (x_pointer_position() != QPoint(321, 234) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(x_pointer_position(), QPoint(321, 234));
    full->close();

    ChannelPtr view = connect(QStringLiteral("kalici-parola-1"), QStringLiteral("view"));
    wait_for_frame(view);
    view->send_json(MSG_INPUT_MOUSE, move_to(777, 555));
    // The ping round trip shows the host has handled the input message before it.
    view->send_packet(MSG_PING, "sira");
    for (int i = 0; i < 500; ++i) {
        const Packet p = view->recv_packet();
        if (p.type == MSG_PONG && p.payload == "sira")
            break;
    }
    EXPECT_EQ(x_pointer_position(), QPoint(321, 234));
    view->close();
}

TEST_F(HostServerTest, ASilentConnectionDoesNotHoldUpOthers)
{
    const int silent = connect_tcp_within(QStringLiteral("127.0.0.1"), port, 2000);
    ASSERT_GE(silent, 0);
    ChannelPtr ch = connect(QStringLiteral("kalici-parola-1"), QStringLiteral("file_only"));
    EXPECT_EQ(ch->session_mode(), QStringLiteral("file_only"));
    ch->close();
    // The host gives up on the silent one after its handshake time-out.
    pollfd p{silent, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 15000), 1);
    char byte = 0;
    EXPECT_LE(::recv(silent, &byte, 1, 0), 0);
    ::close(silent);
}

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

// The first message of a login and nothing after it.
void send_client_hello_only(int fd)
{
    QByteArray hello("\x00\x00\x00\x44QVH1", 8);
    for (int i = 0; i < 64; ++i)
        hello.append(char(0x21 + i));
    ::send(fd, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL);
}

} // namespace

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
    const auto until = std::chrono::steady_clock::now() + 5s;
    ErrorReason seen = ErrorReason::Other;
    while ((seen = refusal(QStringLiteral("kalici-parola-1"))) != ErrorReason::RateLimited
        && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(seen, ErrorReason::RateLimited);
}

TEST_F(HostServerTest, ARetiredTemporaryPasswordIsExplainedAndTheUnattendedOneHasABudget)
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
            return e.reason() == ErrorReason::SessionPasswordRetired
                    && e.message()
                        != QStringLiteral("Oturum şifresi çok sayıda hatalı deneme nedeniyle "
                                          "devre dışı bırakıldı; karşı taraftan yeni şifre "
                                          "isteyin.")
                ? ErrorReason::Other
                : e.reason();
        }
    };
    // Twenty wrong guesses from four addresses spend both passwords' budgets.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(
            login_from(QStringLiteral("127.0.1.%1").arg(1 + i / 5), QStringLiteral("x%1").arg(i)),
            ErrorReason::WrongPassword);
    EXPECT_EQ(login_from(QStringLiteral("127.0.2.1"), QStringLiteral("gecici12")),
        ErrorReason::SessionPasswordRetired);
    server->set_session_password(QStringLiteral("yeni-gecici"));
    EXPECT_EQ(
        login_from(QStringLiteral("127.0.2.2"), QStringLiteral("yeni-gecici")), ErrorReason::Other);
    EXPECT_EQ(login_from(QStringLiteral("127.0.2.3"), QStringLiteral("kalici-parola-1")),
        ErrorReason::RateLimited);
}

TEST_F(HostServerTest, AnOperatorThatStopsReadingIsCutOffAndTheHostCarriesOn)
{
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
    const auto admitted = std::chrono::steady_clock::now() + 3s;
    while (server->active_sessions().isEmpty() && std::chrono::steady_clock::now() < admitted)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(server->active_sessions().size(), 1);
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
    const auto listed = std::chrono::steady_clock::now() + 3s;
    while (server->active_sessions().isEmpty() && std::chrono::steady_clock::now() < listed)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(server->active_sessions().size(), 1);
    EXPECT_TRUE(server->send_chat(server->active_sessions().firstKey(), QStringLiteral("merhaba")));
    EXPECT_EQ(next_of(other, MSG_CHAT).value(QStringLiteral("text")).toString(),
        QStringLiteral("merhaba"));
    other->close();
}

TEST_F(HostServerTest, IdleRelayedJoinsDoNotKeepARelayedOperatorOut)
{
    server->stop();
    R17RelayServer relay(0, QStringLiteral("127.0.0.1"), *audit);
    const int relay_port = relay.start();
    for (DeviceIdentity *id : {host_id.get(), client_id.get()}) {
        id->set_relay_host(QStringLiteral("127.0.0.1"));
        id->set_relay_port(relay_port);
    }
    port = server->start();
    const auto registered = std::chrono::steady_clock::now() + 8s;
    while (!relay.registered_devices().contains(host_id->device_id())
        && std::chrono::steady_clock::now() < registered)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(relay.registered_devices().contains(host_id->device_id()));

    // Operators that join through the relay and then say nothing.
    std::vector<int> idle;
    QJsonObject join;
    join.insert(QStringLiteral("op"), QStringLiteral("join"));
    join.insert(QStringLiteral("device_id"), host_id->device_id());
    for (int i = 0; i < 34; ++i) {
        const int fd = connect_tcp_within(QStringLiteral("127.0.0.1"), relay_port, 2000);
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(read_json_line(fd, 2000));
        EXPECT_TRUE(write_json_line(fd, join));
        idle.push_back(fd);
    }
    for (const int fd : idle)
        read_json_line(fd, 3000); // "joined": the host has taken the connection
    ConnectRequest r;
    r.identity = client_id.get();
    r.target_input = host_id->device_id();
    r.password = QStringLiteral("kalici-parola-1");
    r.trust_callback = [](const QString &, const QString &) {
        return true;
    };
    ChannelPtr ch;
    EXPECT_NO_THROW(ch = connect_to_remote_device(r));
    if (ch)
        ch->close();
    for (const int fd : idle)
        ::close(fd);
    server->stop();
    relay.stop();
}
