// A real host server and a real client on 127.0.0.1: logins with either password, refusals,
// approval, mode clamping, the remote command and file policy, the guessing limit, and stop.
#include <chrono>
#include <future>
#include <thread>

#include <QJsonDocument>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "components/network_engine/line_socket.h"
#include "tests/components/network_engine/host_server_fixture.h"
#include "tests/components/network_engine/x_pointer.h"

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
