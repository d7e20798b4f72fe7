// The channel shared across threads, as a session uses it: several writers, one reader, and
// a close from yet another thread.
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "components/crypto_protocol.h"
#include "components/crypto_protocol/sealed_socket_channel.h"
#include "loopback_login.h"

using namespace crypto_protocol;

namespace {

constexpr int SENDERS = 3;
constexpr int MESSAGES_EACH = 150;

// Sender s, message n: a recognisable header, then a size that varies up to 64 KiB so that
// large writes would interleave if the channel did not serialise them.
QByteArray message(int sender, int n)
{
    QByteArray m = QByteArray::number(sender) + ':' + QByteArray::number(n) + ':';
    const int size = (n * 7919) % (64 * 1024);
    m.append(QByteArray(size, char('a' + sender)));
    return m;
}

TEST(ChannelConcurrency, ThreeSendersOneReceiverEveryMessageWholeAndInOrderPerSender)
{
    OpenPair pair;
    ASSERT_TRUE(pair.out.client && pair.out.host);
    ChannelPtr sending = pair.out.client;
    ChannelPtr receiving = pair.out.host;

    auto reader = std::async(std::launch::async, [receiving] {
        std::vector<int> next(SENDERS, 0);
        int bad = 0;
        for (int i = 0; i < SENDERS * MESSAGES_EACH; ++i) {
            const Packet p = receiving->recv_packet();
            const int sender = p.payload.left(1).toInt();
            if (p.type != MSG_FILE_RESP || sender < 0 || sender >= SENDERS
                || p.payload != message(sender, next[size_t(sender)]++))
                ++bad;
        }
        return bad;
    });
    std::vector<std::thread> writers;
    for (int s = 0; s < SENDERS; ++s) {
        writers.emplace_back([sending, s] {
            for (int n = 0; n < MESSAGES_EACH; ++n)
                sending->send_packet(MSG_FILE_RESP, message(s, n));
        });
    }
    for (std::thread &t : writers)
        t.join();
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(reader.get(), 0);
}

TEST(ChannelConcurrency, CloseFromAnotherThreadWakesABlockedReceive)
{
    OpenPair pair;
    ASSERT_TRUE(pair.out.host);
    ChannelPtr channel = pair.out.host;
    std::promise<void> entered;
    auto reader = std::async(std::launch::async, [channel, &entered] {
        entered.set_value();
        try {
            channel->recv_packet();
            return QString();
        } catch (const SecurityError &e) {
            return e.message();
        }
    });
    entered.get_future().wait();
    // The reader is blocked (or about to block) in recv: nothing was sent to it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::thread closer([channel] {
        channel->close();
    });
    closer.join();
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "close() did not wake the receiver";
    EXPECT_EQ(reader.get(), QStringLiteral("Bağlantı kapatıldı."));
    EXPECT_TRUE(channel->closed());
    // The far end sees the connection end as well.
    EXPECT_THROW(pair.out.client->recv_packet(), SecurityError);
}

TEST(ChannelConcurrency, PeerNameIsReadAndWrittenFromSeveralThreads)
{
    OpenPair pair;
    ASSERT_TRUE(pair.out.client);
    ChannelPtr channel = pair.out.client;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([channel, t] {
            for (int i = 0; i < 2000; ++i) {
                if (t % 2)
                    channel->set_peer_name(QStringLiteral("Ad %1").arg(i));
                else
                    (void)channel->peer_name().size();
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_TRUE(channel->peer_name().startsWith(QStringLiteral("Ad ")));
}

} // namespace

namespace {

TEST(ChannelConcurrency, APeerThatStopsReadingFailsTheSendAndFreesTheOtherSenders)
{
    OpenPair pair;
    ASSERT_TRUE(pair.out.client && pair.out.host);
    auto *sealed = dynamic_cast<SealedSocketChannel *>(pair.out.host.get());
    ASSERT_NE(sealed, nullptr);
    sealed->set_send_stall_limit(std::chrono::milliseconds(300));
    ChannelPtr host = pair.out.host;

    // The client never reads; the socket buffers fill and the senders stall on them.
    auto flood = [host] {
        try {
            for (int i = 0; i < 100000; ++i)
                host->send_packet(MSG_VIDEO_FRAME, QByteArray(64 * 1024, 'v'));
        } catch (const SecurityError &) {
            return true;
        }
        return false;
    };
    auto first = std::async(std::launch::async, flood);
    auto second = std::async(std::launch::async, flood);
    // Generous bound: without a send deadline both would block for as long as the peer lives.
    ASSERT_EQ(first.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    ASSERT_EQ(second.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
    EXPECT_TRUE(host->closed());
}

} // namespace
