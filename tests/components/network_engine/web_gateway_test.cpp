// The local web console over real HTTP on 127.0.0.1, next to a real host server: what is
// refused without a login, with the cookie alone or from elsewhere, the login with its limit,
// cookie and anti-forgery value, the status the page shows, cutting a live session off, the
// end of every token on stop and under the key lock, and a browser that still gets in while
// local sockets trickle bytes.
#include <atomic>
#include <cerrno>

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <sys/socket.h>
#include <unistd.h>

#include "components/network_engine/line_socket.h"
#include "tests/components/network_engine/host_server_fixture.h"
#include "tests/components/network_engine/http_exchange.h"

namespace {

const QString SESSION_PASSWORD = QStringLiteral("gecici12");
const QString UNATTENDED_PASSWORD = QStringLiteral("kalici-parola-1");

class WebGatewayTest : public HostServerTest
{
protected:
    void SetUp() override
    {
        HostServerTest::SetUp();
        gateway = std::make_unique<R17WebGateway>(*server, 0, QStringLiteral("127.0.0.1"));
        web_port = gateway->start();
    }

    void TearDown() override
    {
        gateway->stop();
        server->stop();
    }

    QByteArray own_host() const { return "127.0.0.1:" + QByteArray::number(web_port); }
    QByteArray own_origin() const { return "http://" + own_host(); }

    // A request with the console's own Host unless the extra lines name another.
    HttpReply send(const QByteArray &method, const QByteArray &path, const QByteArray &extra = {},
        const QByteArray &body = {}) const
    {
        QByteArray raw = method + ' ' + path + " HTTP/1.1\r\n";
        if (!extra.toLower().contains("host:"))
            raw += "Host: " + own_host() + "\r\n";
        raw += extra + "Connection: close\r\n";
        if (!body.isEmpty() || method == "POST")
            raw += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\n";
        return http_exchange(web_port, raw + "\r\n" + body);
    }

    HttpReply log_in(const QString &password) const
    {
        return send("POST", "/api/login", "Origin: " + own_origin() + "\r\n",
            "password=" + QUrl::toPercentEncoding(password));
    }

    // What the page holds after a good login: the cookie line the browser sends back, and
    // the anti-forgery value for its header.
    struct Login
    {
        QByteArray cookie;
        QByteArray csrf;

        QByteArray headers() const
        {
            return "Cookie: " + cookie + "\r\nX-Quorvel-Csrf: " + csrf + "\r\n";
        }
    };

    Login session_login(const QString &password = SESSION_PASSWORD) const
    {
        const HttpReply r = log_in(password);
        EXPECT_EQ(r.status, 200);
        const QByteArray set = r.headers.value("set-cookie");
        return {set.left(set.indexOf(';')),
            QJsonDocument::fromJson(r.body)
                .object()
                .value(QStringLiteral("csrf"))
                .toString()
                .toLatin1()};
    }

    QJsonObject status_of(const Login &login) const
    {
        const HttpReply r = send("GET", "/api/status", login.headers());
        EXPECT_EQ(r.status, 200);
        return QJsonDocument::fromJson(r.body).object();
    }

    HttpReply post_as(const Login &login, const QByteArray &path, const QByteArray &body = {})
    {
        return send("POST", path, login.headers() + "Origin: " + own_origin() + "\r\n", body);
    }

    std::unique_ptr<R17WebGateway> gateway;
    int web_port = 0;
};

} // namespace

TEST_F(WebGatewayTest, RefusesWhatIsNotTheConsolesOwnRequest)
{
    const Login login = session_login();
    const QByteArray cookie = login.cookie;
    const QByteArray origin = "Origin: " + own_origin() + "\r\n";
    const QByteArray many_headers = [] {
        QByteArray h;
        for (int i = 0; i < R17WebGateway::MAX_HEADERS + 5; ++i)
            h += "X-Filler-" + QByteArray::number(i) + ": 1\r\n";
        return h;
    }();
    struct Case
    {
        const char *what;
        QByteArray method;
        QByteArray path;
        QByteArray extra;
        QByteArray body;
        int status;
    };
    const std::vector<Case> cases = {
        {"page without a cookie shows the login", "GET", "/", {}, {}, 200},
        {"status without a cookie", "GET", "/api/status", {}, {}, 401},
        {"screen without a cookie", "GET", "/api/screen.jpg", {}, {}, 401},
        {"status with a made-up token", "GET", "/api/status",
            "Cookie: qv_console=" + QByteArray(64, 'a') + "\r\nX-Quorvel-Csrf: " + login.csrf
                + "\r\n",
            {}, 401},
        // Another server on 127.0.0.1 that the browser visits is sent this cookie too.
        {"status with the cookie alone", "GET", "/api/status", "Cookie: " + cookie + "\r\n", {},
            403},
        {"screen with the cookie alone", "GET", "/api/screen.jpg", "Cookie: " + cookie + "\r\n", {},
            403},
        {"status with another value", "GET", "/api/status",
            "Cookie: " + cookie + "\r\nX-Quorvel-Csrf: " + QByteArray(64, 'b') + "\r\n", {}, 403},
        {"foreign Host (DNS rebinding)", "GET", "/api/status",
            "Host: attacker.example:" + QByteArray::number(web_port) + "\r\nCookie: " + cookie
                + "\r\n",
            {}, 421},
        {"localhost is not the console's name", "GET", "/",
            "Host: localhost:" + QByteArray::number(web_port) + "\r\n", {}, 421},
        {"no Host at all", "GET", "/", "Host:\r\n", {}, 421},
        {"login from a foreign Origin", "POST", "/api/login", "Origin: http://attacker.example\r\n",
            "password=gecici12", 403},
        {"login without Origin", "POST", "/api/login", {}, "password=gecici12", 403},
        {"logout from a foreign Origin with the cookie", "POST", "/api/logout",
            "Origin: http://127.0.0.1:1\r\nCookie: " + cookie + "\r\n", {}, 403},
        {"logout without the anti-forgery value", "POST", "/api/logout",
            origin + "Cookie: " + cookie + "\r\n", {}, 403},
        {"cross-site read of the status", "GET", "/api/status",
            "Origin: http://attacker.example\r\n" + login.headers(), {}, 403},
        {"oversized body", "POST", "/api/login", origin,
            "password=" + QByteArray(R17WebGateway::MAX_BODY_BYTES + 10, 'x'), 413},
        {"too many header lines", "GET", "/", many_headers, {}, 431},
        {"one huge header", "GET", "/", "X-Big: " + QByteArray(64 * 1024, 'b') + "\r\n", {}, 431},
        {"other methods", "PUT", "/api/status", login.headers(), {}, 405},
        {"state change by GET", "GET", "/api/logout", login.headers(), {}, 404},
        {"unknown path", "GET", "/../etc/passwd", {}, {}, 404},
    };
    for (const Case &c : cases) {
        const HttpReply r = send(c.method, c.path, c.extra, c.body);
        EXPECT_EQ(r.status, c.status) << c.what;
    }
    // The login survived every refused request.
    EXPECT_EQ(send("GET", "/api/status", login.headers()).status, 200);
}

TEST_F(WebGatewayTest, PageIsTheConsolesOwnAndLoadsNothingFromElsewhere)
{
    const HttpReply page = send("GET", "/");
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("Web Konsoluna Giriş"));
    EXPECT_FALSE(page.body.contains("http://"));
    EXPECT_FALSE(page.body.contains("https://"));
    EXPECT_TRUE(page.headers.value("content-security-policy").contains("default-src 'none'"));
    EXPECT_EQ(page.headers.value("x-frame-options"), "DENY");
    EXPECT_EQ(send("GET", "/console.js").status, 200);
    EXPECT_EQ(send("GET", "/console.css").status, 200);
}

TEST_F(WebGatewayTest, WrongPasswordsAreRefusedThenTheAddressIsLockedOut)
{
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(log_in(QStringLiteral("yanlis-%1").arg(i)).status, 401) << i;
    const HttpReply locked = log_in(QStringLiteral("yanlis-5"));
    EXPECT_EQ(locked.status, 429);
    EXPECT_FALSE(locked.headers.value("retry-after").isEmpty());
    // Even the right password waits out the lock-out.
    EXPECT_EQ(log_in(SESSION_PASSWORD).status, 429);
    EXPECT_TRUE(audit_has(QStringLiteral("Web konsolunda hatalı parola ile giriş denemesi")));
    EXPECT_TRUE(audit_has(QStringLiteral("Web konsolu girişi engellendi")));
    // The browser's lock-out is its own: an operator on this machine still logs in.
    EXPECT_NO_THROW(connect(UNATTENDED_PASSWORD)->close());
    for (const QJsonObject &e : audit->read_recent(200)) {
        const QString raw = e.value(QStringLiteral("raw")).toString();
        EXPECT_FALSE(raw.contains(QStringLiteral("yanlis"))) << raw.toStdString();
        EXPECT_FALSE(raw.contains(SESSION_PASSWORD)) << raw.toStdString();
    }
}

TEST_F(WebGatewayTest, EitherPasswordGivesAStrictHttpOnlyCookieUntilLogoutOrStop)
{
    for (const QString &password : {SESSION_PASSWORD, UNATTENDED_PASSWORD}) {
        const HttpReply r = log_in(password);
        ASSERT_EQ(r.status, 200);
        const QByteArray set = r.headers.value("set-cookie");
        EXPECT_TRUE(set.contains("; HttpOnly")) << set.constData();
        EXPECT_TRUE(set.contains("; SameSite=Strict")) << set.constData();
        EXPECT_TRUE(set.contains("; Path=/")) << set.constData();
        const QByteArray token =
            set.mid(set.indexOf('=') + 1, set.indexOf(';') - set.indexOf('=') - 1);
        EXPECT_EQ(token.size(), 64); // 256 bits in hex
        EXPECT_FALSE(r.body.contains(token));
        const QByteArray csrf = QJsonDocument::fromJson(r.body)
                                    .object()
                                    .value(QStringLiteral("csrf"))
                                    .toString()
                                    .toLatin1();
        EXPECT_EQ(csrf.size(), 64);
        EXPECT_NE(csrf, token);
    }
    EXPECT_TRUE(audit_has(QStringLiteral("Web konsoluna giriş yapıldı")));

    const Login login = session_login();
    const QJsonObject status = status_of(login);
    EXPECT_EQ(status.value(QStringLiteral("device_id")).toString(),
        format_device_id(host_id->device_id()));
    EXPECT_EQ(status.value(QStringLiteral("access_mode")).toString(), QStringLiteral("full"));
    EXPECT_FALSE(status.value(QStringLiteral("audit")).toArray().isEmpty());
    EXPECT_FALSE(QJsonDocument(status).toJson().contains(SESSION_PASSWORD.toUtf8()));
    EXPECT_FALSE(status.contains(QStringLiteral("csrf"))) << "the status hands out no secret";

    EXPECT_EQ(post_as(login, "/api/logout").status, 200);
    EXPECT_EQ(send("GET", "/api/status", login.headers()).status, 401);

    const Login kept = session_login();
    gateway->stop();
    web_port = gateway->start();
    EXPECT_EQ(send("GET", "/api/status", kept.headers()).status, 401);
}

TEST_F(WebGatewayTest, TheKeyLockEndsEveryLoginAndRefusesNewOnes)
{
    const auto lock = [this](bool on) {
        host_id->set_controller_key(client_id->public_key_b64(), on);
    };
    // Set and lifted again while the console heard nothing: the login from before is over.
    const Login unseen = session_login();
    lock(true);
    lock(false);
    EXPECT_EQ(send("GET", "/api/status", unseen.headers()).status, 401);

    const Login before = session_login();
    lock(true);
    const HttpReply r = log_in(UNATTENDED_PASSWORD);
    EXPECT_EQ(r.status, 403);
    EXPECT_FALSE(r.headers.contains("set-cookie"));
    EXPECT_EQ(send("GET", "/api/status", before.headers()).status, 403);
    EXPECT_TRUE(audit_has(QStringLiteral("Anahtar kilidi: web konsolu girişi reddedildi")));
    lock(false);
    EXPECT_EQ(send("GET", "/api/status", before.headers()).status, 401);
    EXPECT_EQ(send("GET", "/api/status", session_login().headers()).status, 200);
}

TEST_F(WebGatewayTest, CuttingALiveSessionOffEndsItOnBothEnds)
{
    const ChannelPtr channel = connect(UNATTENDED_PASSWORD);
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (server->active_sessions().isEmpty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);

    const Login login = session_login();
    const QJsonArray sessions = status_of(login).value(QStringLiteral("sessions")).toArray();
    ASSERT_EQ(sessions.size(), 1);
    const QString session_id =
        sessions.at(0).toObject().value(QStringLiteral("client_id")).toString();
    EXPECT_EQ(sessions.at(0).toObject().value(QStringLiteral("peer_id")).toString(),
        format_device_id(client_id->device_id()));

    const HttpReply cut =
        post_as(login, "/api/disconnect", "client_id=" + QUrl::toPercentEncoding(session_id));
    EXPECT_EQ(cut.status, 200);
    bool ended = false;
    for (int i = 0; i < 5000 && !ended; ++i) {
        try {
            channel->recv_packet();
        } catch (const SecurityError &) {
            ended = true;
        }
    }
    EXPECT_TRUE(ended);
    const auto gone_by = std::chrono::steady_clock::now() + 5s;
    while (!server->active_sessions().isEmpty() && std::chrono::steady_clock::now() < gone_by)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(server->active_sessions().isEmpty());
    EXPECT_TRUE(audit_has(QStringLiteral("Web konsolundan oturum sonlandırıldı")));
    EXPECT_EQ(post_as(login, "/api/disconnect", "client_id=" + QUrl::toPercentEncoding(session_id))
                  .status,
        404);
}

TEST_F(WebGatewayTest, ListensOnlyOnLoopbackAndFallsBackToAFreePort)
{
    for (const QString &bind : {QStringLiteral("0.0.0.0"), QStringLiteral("localhost"),
             QStringLiteral("192.168.1.10"), QString()}) {
        R17WebGateway other(*server, 0, bind);
        EXPECT_THROW(other.start(), SecurityError) << bind.toStdString();
        EXPECT_FALSE(other.running());
    }
    R17WebGateway second(*server, web_port, QStringLiteral("127.0.0.1"));
    const int bound = second.start();
    EXPECT_GT(bound, 0);
    EXPECT_NE(bound, web_port);
    EXPECT_EQ(second.port(), bound);
}

TEST_F(WebGatewayTest, ScreenPictureIsAJpegOfThisScreen)
{
    const QByteArray login = session_login().headers();
    HttpReply r;
    const auto until = std::chrono::steady_clock::now() + 10s;
    do {
        r = send("GET", "/api/screen.jpg", login);
        if (r.status != 200)
            std::this_thread::sleep_for(100ms);
    } while (r.status != 200 && std::chrono::steady_clock::now() < until);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.headers.value("content-type"), "image/jpeg");
    EXPECT_TRUE(r.body.startsWith("\xff\xd8"));
    EXPECT_EQ(r.headers.value("cache-control"), "no-store");
}

TEST_F(WebGatewayTest, SocketsThatTrickleBytesNeitherKeepTheBrowserOutNorOutstayTheirDeadline)
{
    // As many sockets as the console holds, from the browser's own address, each sending one
    // byte of a request every half second: each byte would renew an idle time-out.
    std::vector<int> slow;
    for (int i = 0; i < R17WebGateway::MAX_CONNECTIONS; ++i) {
        const int fd = connect_tcp_within(QStringLiteral("127.0.0.1"), web_port, 2000);
        ASSERT_GE(fd, 0);
        slow.push_back(fd);
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        const QByteArray head = "GET / HTTP/1.1\r\nHost: " + own_host() + "\r\nX-Slow: ";
        for (int n = 0; !done && n < 120; ++n) {
            for (const int fd : slow)
                ::send(fd, head.constData() + n % head.size(), 1, MSG_NOSIGNAL);
            for (int i = 0; i < 10 && !done; ++i)
                std::this_thread::sleep_for(50ms);
        }
    });
    std::this_thread::sleep_for(1s); // the console holds every one of them now

    const Login login = session_login();
    EXPECT_EQ(status_of(login).value(QStringLiteral("device_id")).toString(),
        format_device_id(host_id->device_id()));

    // However they keep trickling, each request ends at its deadline.
    const auto open = [&slow] {
        int n = 0;
        char byte = 0;
        for (const int fd : slow) {
            const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
            n += got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? 1 : 0;
        }
        return n;
    };
    const auto until = std::chrono::steady_clock::now() + R17WebGateway::REQUEST_DEADLINE + 10s;
    while (open() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(open(), 0);
    done = true;
    trickle.join();
    for (const int fd : slow)
        ::close(fd);
}
