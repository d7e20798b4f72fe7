// Chunks travel ahead of their answers, and every answer is still checked in order: a far side
// scripted on a recording channel answers only once the whole window has been sent.
#include <atomic>
#include <chrono>
#include <thread>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "components/crypto_protocol.h"
#include "components/file_transfer.h"
#include "tests/support/fake_channel.h"

using namespace file_transfer;
using crypto_protocol::MSG_FILE_REQ;

namespace {

constexpr int CHUNKS = 5;
constexpr qint64 SIZE = qint64(CHUNKS - 1) * CHUNK_BYTES + 10;

QByteArray content()
{
    QByteArray data(int(SIZE), Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 13 + (i >> 12));
    return data;
}

/// Plays the far side: waits until `window` requests beyond the first are out, then answers
/// every request in order with what `answer` makes of it.
class FarSide
{
public:
    FarSide(std::shared_ptr<FakeChannel> channel, AcknowledgedTransfer &t, int window,
        std::function<QJsonObject(const QJsonObject &, int)> answer)
        : m_thread([=, &t] {
            run(channel, t, window, answer);
        })
    {
    }
    ~FarSide()
    {
        m_stop = true;
        m_thread.join();
    }
    bool saw_whole_window() const { return m_saw_window; }

private:
    void run(const std::shared_ptr<FakeChannel> &channel, AcknowledgedTransfer &t, int window,
        const std::function<QJsonObject(const QJsonObject &, int)> &answer)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int answered = 0; !m_stop && std::chrono::steady_clock::now() < deadline;) {
            const auto sent = channel->sent_of_type(MSG_FILE_REQ);
            // The first answer to a chunk waits for the whole window.
            const bool ready =
                answered == 0 ? sent.size() >= 1 : sent.size() >= std::min(1 + window, 1 + CHUNKS);
            if (answered == 1 && ready)
                m_saw_window = true;
            if (!ready || sent.size() <= answered) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            QJsonObject reply = answer(sent[answered].record, answered);
            reply.insert("transfer_id", t.transfer_id());
            t.accept_response(reply);
            ++answered;
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_saw_window{false};
    std::thread m_thread;
};

} // namespace

TEST(ChunkWindow, UploadChunksAreEachAcknowledged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("x.bin");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content());
    f.close();
    // -1: every answer right; otherwise the answer to that request acknowledges a byte less.
    for (const int wrong : {-1, 2, CHUNKS}) {
        auto channel = std::make_shared<FakeChannel>();
        AcknowledgedUpload up(channel, path, QStringLiteral("/r"));
        FarSide far(channel, up, CHUNKS_IN_FLIGHT, [&](const QJsonObject &req, int n) {
            QJsonObject r{{"op", req.value("op")}, {"ok", true}};
            if (n == 0)
                return r;
            const qint64 end = qint64(req.value("offset").toDouble())
                + QByteArray::fromBase64(req.value("data").toString().toLatin1()).size();
            r.insert("received", double(end - (n == wrong ? 1 : 0)));
            if (end == SIZE) {
                r.insert("done", true);
                r.insert("path", "/r/x.bin");
            }
            return r;
        });
        const QJsonObject result = up.run();
        EXPECT_TRUE(far.saw_whole_window()) << "chunks were not sent ahead";
        EXPECT_EQ(result.value("ok").toBool(), wrong < 0) << wrong;
        if (wrong >= 0) {
            EXPECT_EQ(result.value("error").toString(),
                QStringLiteral("Karşı taraf parçayı onaylamadı; dosya eksik kalabilir."));
        }
    }
}

TEST(ChunkWindow, DownloadChunksAreEachChecked)
{
    const QByteArray data = content();
    crypto_protocol::Sha256Stream sha;
    sha.add(data);
    const QString hex = QString::fromLatin1(sha.result().toHex());
    enum class Fault { None, Short, Offset, Digest };
    for (const Fault fault : {Fault::None, Fault::Short, Fault::Offset, Fault::Digest}) {
        QTemporaryDir dir;
        auto channel = std::make_shared<FakeChannel>();
        AcknowledgedDownload down(channel, "/r/x.bin", dir.path(), "x.bin");
        FarSide far(channel, down, CHUNKS_IN_FLIGHT, [&](const QJsonObject &req, int n) {
            QJsonObject r{{"op", req.value("op")}, {"ok", true}};
            if (n == 0) {
                r.insert("size", double(SIZE));
                r.insert("sha256", fault == Fault::Digest ? QString(64, '0') : hex);
                return r;
            }
            qint64 offset = qint64(req.value("offset").toDouble());
            QByteArray piece = data.mid(int(offset), CHUNK_BYTES);
            if (n == 2 && fault == Fault::Short)
                piece.chop(1);
            if (n == 3 && fault == Fault::Offset)
                offset += 1;
            r.insert("offset", double(offset));
            r.insert("data", QString::fromLatin1(piece.toBase64()));
            return r;
        });
        const QJsonObject result = down.run();
        EXPECT_TRUE(far.saw_whole_window());
        EXPECT_EQ(result.value("ok").toBool(), fault == Fault::None) << int(fault);
        QFile kept(dir.filePath("x.bin"));
        if (fault == Fault::None) {
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), data);
        } else {
            EXPECT_FALSE(kept.exists());
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
        }
    }
}
