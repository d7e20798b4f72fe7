// The login over a real loopback pair: both ends real, passwords, trust and refusals.
#include <chrono>
#include <future>

#include <QJsonObject>

#include <gtest/gtest.h>

#include "components/crypto_protocol.h"
#include "components/crypto_protocol/handshake_messages.h"
#include "frame_relay.h"
#include "loopback_login.h"
#include "scripted_client.h"

using namespace crypto_protocol;
namespace sp = socket_platform;

namespace {

const QString SESSION_PASSWORD = QStringLiteral("k7pq2mzd");
const QString UNATTENDED_PASSWORD = QStringLiteral("Gizli-Parola-42");

class SecureLogin : public ::testing::Test
{
protected:
    TestDevice client{QStringLiteral("Operatör PC")};
    TestDevice host{QStringLiteral("Muhasebe-01"), UNATTENDED_PASSWORD};
};

struct PasswordCase
{
    QString password;
    MatchedSecret matched;
};

TEST_F(SecureLogin, EachSecretOpensAChannelAndTheHostLearnsWhichOneMatched)
{
    const PasswordCase cases[] = {
        {SESSION_PASSWORD, MatchedSecret::Session},
        {UNATTENDED_PASSWORD, MatchedSecret::Unattended},
    };
    for (const PasswordCase &c : cases) {
        auto [cfd, hfd] = socket_pair();
        const LoginOutcome out = run_login(cfd, hfd,
            trusting_client(client, c.password, QStringLiteral("view")), host, SESSION_PASSWORD);
        ASSERT_FALSE(out.client_error) << security_error_of(out.client_error).what();
        ASSERT_FALSE(out.host_error) << security_error_of(out.host_error).what();
        EXPECT_EQ(out.request.matched, c.matched);
        EXPECT_EQ(out.request.client_name, QStringLiteral("Operatör PC"));
        EXPECT_EQ(out.request.requested_mode, QStringLiteral("view"));

        EXPECT_EQ(out.client->peer_device_id(), host.identity->device_id());
        EXPECT_EQ(out.client->peer_fingerprint(), host.identity->fingerprint());
        EXPECT_EQ(out.client->peer_name(), QStringLiteral("Muhasebe-01"));
        EXPECT_EQ(out.client->session_mode(), QStringLiteral("view"));
        EXPECT_EQ(out.host->peer_device_id(), client.identity->device_id());
        EXPECT_EQ(out.host->peer_name(), QStringLiteral("Operatör PC"));

        // Both directions carry messages once the login is done.
        out.client->send_json(
            MSG_CHAT, QJsonObject{{QStringLiteral("text"), QStringLiteral("merhaba")}});
        const Packet p = out.host->recv_packet();
        EXPECT_EQ(p.type, MSG_CHAT);
        EXPECT_EQ(p.payload, QByteArray(R"({"text":"merhaba"})"));
        out.host->send_packet(MSG_PING, QByteArray("\x00\x01", 2));
        EXPECT_EQ(out.client->recv_packet().payload, QByteArray("\x00\x01", 2));
    }
}

TEST_F(SecureLogin, WrongPasswordIsADistinctResultOnTheHostAndAClearErrorOnTheClient)
{
    auto [cfd, hfd] = socket_pair();
    const LoginOutcome out = run_login(
        cfd, hfd, trusting_client(client, QStringLiteral("yanlis-parola")), host, SESSION_PASSWORD);
    EXPECT_FALSE(out.host_error);
    EXPECT_EQ(out.request.matched, MatchedSecret::None);
    EXPECT_FALSE(out.host);
    const SecurityError e = security_error_of(out.client_error);
    EXPECT_EQ(e.reason(), ErrorReason::WrongPassword);
    EXPECT_EQ(e.message(),
        QStringLiteral("Parola hatalı. Karşı cihazdaki oturum parolasını veya gözetimsiz erişim "
                       "parolasını kontrol edin."));
}

TEST_F(SecureLogin, WithoutUnattendedPasswordOnlyTheSessionPasswordWorks)
{
    TestDevice plain_host(QStringLiteral("Ev"));
    auto [cfd, hfd] = socket_pair();
    const LoginOutcome out = run_login(
        cfd, hfd, trusting_client(client, UNATTENDED_PASSWORD), plain_host, SESSION_PASSWORD);
    EXPECT_EQ(out.request.matched, MatchedSecret::None);
    EXPECT_EQ(security_error_of(out.client_error).reason(), ErrorReason::WrongPassword);
}

struct TrustCase
{
    const char *name;
    std::optional<QString> expected;
    bool callback_answer;
    bool callback_set;
    ErrorReason reason;
    QString text;
};

TEST_F(SecureLogin, AnUntrustedHostIsRefusedBeforeAnyPasswordMaterialIsSent)
{
    const TrustCase cases[] = {
        {"pinned fingerprint differs", QStringLiteral("0000:1111:2222:3333:4444:5555:6666:7777"),
            true, true, ErrorReason::FingerprintMismatch,
            QStringLiteral("Karşı cihazın parmak izi kayıtlı parmak iziyle eşleşmiyor. Bağlantı "
                           "güvenlik nedeniyle kesildi; parola gönderilmedi.")},
        {"user says no", std::nullopt, false, true, ErrorReason::FingerprintRefused,
            QStringLiteral("Karşı cihazın parmak izi onaylanmadı. Bağlantı iptal edildi; parola "
                           "gönderilmedi.")},
        {"nobody to ask", std::nullopt, false, false, ErrorReason::FingerprintRefused,
            QStringLiteral("Karşı cihazın parmak izi onaylanmadı. Bağlantı iptal edildi; parola "
                           "gönderilmedi.")},
    };
    for (const TrustCase &c : cases) {
        SCOPED_TRACE(c.name);
        FrameRelay relay;
        ClientLoginOptions o = trusting_client(client, SESSION_PASSWORD);
        o.expected_fingerprint = c.expected;
        QString asked_id;
        QString asked_fp;
        const bool answer = c.callback_answer;
        o.trust_callback = [&](const QString &id, const QString &fp) {
            asked_id = id;
            asked_fp = fp;
            return answer;
        };
        if (!c.callback_set)
            o.trust_callback = nullptr;
        const LoginOutcome out =
            run_login(relay.client_fd(), relay.host_fd(), o, host, SESSION_PASSWORD);
        const SecurityError e = security_error_of(out.client_error);
        EXPECT_EQ(e.reason(), c.reason);
        EXPECT_EQ(e.message(), c.text);
        // Only the client's hello crossed: no signature, no PAKE share, no name.
        EXPECT_EQ(relay.frames_seen(Direction::ClientToHost), 1);
        EXPECT_FALSE(out.host_handshake_done);
        if (c.callback_set && !c.expected) {
            EXPECT_EQ(asked_id, host.identity->device_id());
            EXPECT_EQ(asked_fp, host.identity->fingerprint());
        }
    }
}

TEST_F(SecureLogin, AMatchingPinSkipsTheQuestion)
{
    auto [cfd, hfd] = socket_pair();
    ClientLoginOptions o = trusting_client(client, SESSION_PASSWORD);
    o.expected_fingerprint = host.identity->fingerprint();
    bool asked = false;
    o.trust_callback = [&](const QString &, const QString &) {
        return asked = true;
    };
    const LoginOutcome out = run_login(cfd, hfd, o, host, SESSION_PASSWORD);
    EXPECT_FALSE(out.client_error);
    EXPECT_FALSE(asked);
}

struct RefusalCase
{
    ErrorReason sent;
    ErrorReason received;
    QString text;
};

TEST_F(SecureLogin, TheHostsRefusalReachesTheClientWithItsReason)
{
    const RefusalCase cases[] = {
        {ErrorReason::RefusedByHost, ErrorReason::RefusedByHost,
            QStringLiteral("Karşı taraf bağlantı isteğini reddetti.")},
        {ErrorReason::Timeout, ErrorReason::Timeout,
            QStringLiteral("Karşı taraf bağlantı isteğini zamanında onaylamadı.")},
        {ErrorReason::RateLimited, ErrorReason::RateLimited,
            QStringLiteral("Çok fazla hatalı parola denemesi yapıldı. Lütfen bir süre sonra tekrar "
                           "deneyin.")},
    };
    for (const RefusalCase &c : cases) {
        auto [cfd, hfd] = socket_pair();
        const ErrorReason sent = c.sent;
        const LoginOutcome out = run_login(cfd, hfd, trusting_client(client, SESSION_PASSWORD),
            host, SESSION_PASSWORD, [sent](HostLogin &login, const LoginRequest &) {
                login.refuse(sent);
                return ChannelPtr();
            });
        const SecurityError e = security_error_of(out.client_error);
        EXPECT_EQ(e.reason(), c.received);
        EXPECT_EQ(e.message(), c.text);
    }
}

TEST_F(SecureLogin, ARateLimitedHostRefusesBeforeThePasswordIsChecked)
{
    // A refusal in place of the PAKE: the client learns nothing about its password.
    auto [cfd, hfd] = socket_pair();
    auto host_side = std::async(std::launch::async, [&, fd = hfd] {
        HostLogin login(fd, *host.identity, SESSION_PASSWORD);
        login.handshake();
        login.refuse(ErrorReason::RateLimited);
    });
    try {
        open_client_channel(cfd, trusting_client(client, SESSION_PASSWORD));
        ADD_FAILURE() << "login succeeded";
    } catch (const SecurityError &e) {
        EXPECT_EQ(e.reason(), ErrorReason::RateLimited);
    }
    ASSERT_EQ(host_side.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    host_side.get();
}

TEST_F(SecureLogin, WorksOverTcpOnLoopback)
{
    sp::UniqueSocket listener = sp::listen_tcp4(QStringLiteral("127.0.0.1"), 0, 1);
    ASSERT_TRUE(listener);
    sp::UniqueSocket cfd =
        sp::connect_tcp(QStringLiteral("127.0.0.1"), sp::local_port(listener.get()), 10000);
    ASSERT_TRUE(cfd);
    sp::UniqueSocket hfd = sp::accept_connection(listener.get()).socket;
    ASSERT_TRUE(hfd);
    listener.reset();

    const LoginOutcome out = run_login(cfd.release(), hfd.release(),
        trusting_client(client, SESSION_PASSWORD), host, SESSION_PASSWORD);
    ASSERT_FALSE(out.client_error);
    const QByteArray big(1 << 20, 'x');
    out.client->send_packet(MSG_FILE_REQ, big);
    EXPECT_EQ(out.host->recv_packet().payload, big);
}

TEST_F(SecureLogin, GarbageFromEitherSideIsAProtocolErrorNotACrash)
{
    const QByteArray garbage[] = {
        QByteArray("GET / HTTP/1.1\r\n\r\n"),
        QByteArray("\x00\x00\x00\x44", 4) + QByteArray(0x44, '\x7f'),
        QByteArray("\xff\xff\xff\xff", 4),
        QByteArray("\x00\x00", 2),
    };
    for (const QByteArray &g : garbage) {
        auto [peer, hfd] = socket_pair();
        auto host_side = std::async(std::launch::async, [&, fd = hfd] {
            HostLogin login(fd, *host.identity, SESSION_PASSWORD, std::chrono::seconds(2));
            try {
                login.handshake();
                return QString();
            } catch (const SecurityError &e) {
                return e.message();
            }
        });
        sp::send(peer, g.constData(), size_t(g.size()));
        sp::shutdown_sending(peer);
        ASSERT_EQ(host_side.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_FALSE(host_side.get().isEmpty());
        sp::close_socket(peer);

        auto [cfd, fake_host] = socket_pair();
        sp::send(fake_host, g.constData(), size_t(g.size()));
        sp::shutdown_sending(fake_host);
        ClientLoginOptions o = trusting_client(client, SESSION_PASSWORD);
        o.handshake_timeout = std::chrono::seconds(2);
        EXPECT_THROW(open_client_channel(cfd, o), SecurityError);
        sp::close_socket(fake_host);
    }
}

struct HostileReplyCase
{
    const char *name;
    ScriptedClient::ReplyMaker reply;
    /// Whether authenticate() returns a mismatch (true) or throws (malformed input).
    bool plain_mismatch;
    ErrorReason client_sees;
};

TEST_F(SecureLogin, AnAnswerThatDoesNotMatchIsAMismatchWhateverItsShape)
{
    // pA = w·M with the right password makes the host's share the identity element. It must
    // end like any wrong guess: a different ending would confirm the password for free.
    const HostileReplyCase cases[] = {
        {"blinding only, right password",
            [](const PakeOffer &o) {
                return ScriptedClient::blinding_only_reply(o, SESSION_PASSWORD);
            },
            true, ErrorReason::WrongPassword},
        {"blinding only, wrong password",
            [](const PakeOffer &o) {
                return ScriptedClient::blinding_only_reply(o, QStringLiteral("yanlis"));
            },
            true, ErrorReason::WrongPassword},
        {"not a group element",
            [](const PakeOffer &o) {
                PakeReply r;
                for (int i = 0; i < o.secrets.size(); ++i)
                    r.answers.append(PakeAnswer{QByteArray(32, '\xff'), QByteArray(32, 'c')});
                return r.encode();
            },
            true, ErrorReason::WrongPassword},
        {"no answers",
            [](const PakeOffer &) {
                return QByteArray(1, '\0');
            },
            false, ErrorReason::ConnectionLost},
    };
    for (const HostileReplyCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto [cfd, hfd] = socket_pair();
        auto host_side = std::async(std::launch::async, [&, fd = hfd]() -> std::optional<bool> {
            HostLogin login(fd, *host.identity, SESSION_PASSWORD, std::chrono::seconds(10));
            try {
                login.handshake();
                return login.authenticate().matched == MatchedSecret::None;
            } catch (const SecurityError &) {
                return std::nullopt;
            }
        });
        EXPECT_EQ(ScriptedClient(cfd, *client.identity).run(c.reply), c.client_sees);
        ASSERT_EQ(host_side.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_EQ(host_side.get(), c.plain_mismatch ? std::optional<bool>(true) : std::nullopt);
    }
}

TEST_F(SecureLogin, ARetiredSessionPasswordIsNotOfferedAndTheClientIsToldWhy)
{
    // With the unattended password still offered, and with nothing left to offer at all.
    for (const bool unattended : {true, false}) {
        SCOPED_TRACE(unattended);
        auto [cfd, hfd] = socket_pair();
        const LoginOutcome out = run_login(cfd, hfd, trusting_client(client, SESSION_PASSWORD),
            host, SESSION_PASSWORD, {}, [unattended](HostLogin &login) {
                login.restrict_offer(false, unattended, ErrorReason::SessionPasswordRetired);
            });
        EXPECT_EQ(out.request.matched, MatchedSecret::None);
        const SecurityError e = security_error_of(out.client_error);
        EXPECT_EQ(e.reason(), ErrorReason::SessionPasswordRetired);
        EXPECT_EQ(e.message(),
            QStringLiteral("Oturum şifresi çok sayıda hatalı deneme nedeniyle devre dışı "
                           "bırakıldı; karşı taraftan yeni şifre isteyin."));
    }
}

} // namespace
