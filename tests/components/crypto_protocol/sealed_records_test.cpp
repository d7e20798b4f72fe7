// The record layer under attack: a man in the middle alters, repeats, reorders, cuts or
// inflates frames of an open channel, and the receiving end must close with an error.
#include <chrono>
#include <future>

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "components/crypto_protocol.h"
#include "frame_relay.h"
#include "loopback_login.h"

using namespace crypto_protocol;

namespace {

// Frames 0-3 from the client are its hello, signature, PAKE reply and request: the session's
// own messages start at index 4.
constexpr int FIRST_SESSION_FRAME = 4;

const QString TAMPERED = QStringLiteral("Şifreli paket doğrulanamadı (bozulmuş, tekrarlanmış veya "
                                        "sırası değişmiş). Bağlantı güvenlik nedeniyle kapatıldı.");
const QString OVERSIZED = QStringLiteral(
    "Karşı cihazdan izin verilen boyutu (16 MiB) aşan bir paket geldi. Bağlantı kapatıldı.");
const QString LOST = QStringLiteral("Bağlantı koptu.");

struct AttackCase
{
    const char *name;
    FrameRelay::Mutator attack;
    int whole_before_error;
    QString error;
};

QByteArray held;

RelayAction on_first_session_frames(Direction d, int index, const QByteArray &frame,
    const std::function<RelayAction(int, const QByteArray &)> &f)
{
    if (d != Direction::ClientToHost || index < FIRST_SESSION_FRAME)
        return {{frame}};
    return f(index - FIRST_SESSION_FRAME, frame);
}

FrameRelay::Mutator attack(std::function<RelayAction(int, const QByteArray &)> f)
{
    return [f](Direction d, int index, const QByteArray &frame) {
        return on_first_session_frames(d, index, frame, f);
    };
}

TEST(SealedRecords, AnAlteredRepeatedReorderedCutOrOversizedFrameClosesTheChannel)
{
    const AttackCase cases[] = {
        {"flipped payload bit", attack([](int i, QByteArray f) {
             if (i == 1)
                 f[f.size() / 2] = char(f.at(f.size() / 2) ^ 0x01);
             return RelayAction{{f}};
         }),
            1, TAMPERED},
        {"altered length", attack([](int i, QByteArray f) {
             if (i == 1)
                 f[3] = char(f.at(3) - 1); // the frame now ends one byte early
             return RelayAction{{f}};
         }),
            1, TAMPERED},
        {"replayed frame", attack([](int i, const QByteArray &f) {
             return i == 0 ? RelayAction{{f, f}} : RelayAction{{f}};
         }),
            1, TAMPERED},
        {"swapped frames", attack([](int i, const QByteArray &f) {
             if (i == 0) {
                 held = f;
                 return RelayAction{};
             }
             return i == 1 ? RelayAction{{f, held}} : RelayAction{{f}};
         }),
            0, TAMPERED},
        {"dropped frame", attack([](int i, const QByteArray &f) {
             return i == 1 ? RelayAction{} : RelayAction{{f}};
         }),
            1, TAMPERED},
        {"cut frame", attack([](int i, const QByteArray &f) {
             if (i == 1)
                 return RelayAction{{f.left(f.size() / 2)}, true};
             return RelayAction{{f}};
         }),
            1, LOST},
        {"oversized frame", attack([](int i, const QByteArray &f) {
             if (i == 1)
                 return RelayAction{{QByteArray("\x01\x00\x00\x01", 4)}};
             return RelayAction{{f}};
         }),
            1, OVERSIZED},
    };
    TestDevice client(QStringLiteral("A"));
    TestDevice host(QStringLiteral("B"));
    for (const AttackCase &c : cases) {
        SCOPED_TRACE(c.name);
        FrameRelay relay(c.attack);
        const LoginOutcome out = run_login(relay.client_fd(), relay.host_fd(),
            trusting_client(client, QStringLiteral("oturum-1")), host, QStringLiteral("oturum-1"));
        ASSERT_FALSE(out.client_error);
        ASSERT_TRUE(out.host);
        for (int i = 0; i < 3; ++i)
            out.client->send_json(MSG_CHAT, QJsonObject{{QStringLiteral("n"), i}});

        int whole = 0;
        QString error;
        try {
            for (;;) {
                const Packet p = out.host->recv_packet();
                EXPECT_EQ(p.payload,
                    QJsonDocument(QJsonObject{{QStringLiteral("n"), whole}})
                        .toJson(QJsonDocument::Compact));
                ++whole;
            }
        } catch (const SecurityError &e) {
            error = e.message();
        }
        EXPECT_EQ(whole, c.whole_before_error);
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(out.host->closed());
        EXPECT_THROW(out.host->recv_packet(), SecurityError);
    }
}

TEST(SealedRecords, AMessageOverTheLimitIsRefusedAtTheSenderAndTheChannelStaysUsable)
{
    OpenPair pair;
    const LoginOutcome &out = pair.out;
    ASSERT_TRUE(out.client);
    EXPECT_THROW(out.client->send_packet(MSG_FILE_RESP, QByteArray(MAX_PAYLOAD_BYTES + 1, 'a')),
        SecurityError);
    // The largest message passes; it is read on another thread, as it fills the socket.
    const QByteArray largest(MAX_PAYLOAD_BYTES, 'b');
    ChannelPtr host_end = out.host;
    auto reader = std::async(std::launch::async, [host_end] {
        return host_end->recv_packet().payload;
    });
    out.client->send_packet(MSG_FILE_RESP, largest);
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(reader.get(), largest);
}

TEST(SealedRecords, CloseWithNoticeDeliversTheNoticeThenEndsTheChannel)
{
    OpenPair pair;
    const LoginOutcome &out = pair.out;
    ASSERT_TRUE(out.client);
    const QJsonObject notice{
        {QStringLiteral("reason"), QStringLiteral("İstemci oturumu kapattı.")}};
    out.client->close(MSG_DISCONNECT, notice);
    out.client->close(MSG_DISCONNECT, notice); // repeated: harmless, nothing more is sent
    out.client->close();
    EXPECT_TRUE(out.client->closed());
    EXPECT_THROW(out.client->send_json(MSG_CHAT, {}), SecurityError);

    const Packet p = out.host->recv_packet();
    EXPECT_EQ(p.type, MSG_DISCONNECT);
    EXPECT_EQ(QJsonDocument::fromJson(p.payload).object(), notice);
    try {
        out.host->recv_packet();
        ADD_FAILURE() << "a second message arrived";
    } catch (const SecurityError &e) {
        EXPECT_EQ(e.reason(), ErrorReason::ConnectionLost);
    }
}

} // namespace
