// Chunks travel ahead of their answers, and every answer is still checked in order: a far side
// scripted on a recording channel answers only once the whole window has been sent.
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "components/crypto_protocol.h"
#include "components/file_transfer.h"
#include "tests/support/fake_channel.h"

using namespace file_transfer;
using crypto_protocol::MSG_FILE_DATA;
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

/// What the far side answers: a JSON reply, or a binary chunk when chunk is set.
struct Answer
{
    QJsonObject json;
    std::optional<QByteArray> chunk;
};
using Answering = std::function<Answer(const FakeChannel::Sent &, int)>;

/// The file messages sent so far, JSON requests and binary chunks, in the order they went.
QVector<FakeChannel::Sent> file_messages(const FakeChannel &channel)
{
    QVector<FakeChannel::Sent> out;
    for (const FakeChannel::Sent &s : channel.sent()) {
        if (s.type == MSG_FILE_REQ || s.type == MSG_FILE_DATA)
            out.append(s);
    }
    return out;
}

/// Where the chunk a request carries ends, from either form.
qint64 chunk_end(const FakeChannel::Sent &sent)
{
    if (sent.type == MSG_FILE_DATA) {
        const std::optional<FileChunk> chunk = read_file_chunk(sent.payload);
        return chunk ? chunk->offset + chunk->size() : -1;
    }
    return qint64(sent.record.value("offset").toDouble())
        + QByteArray::fromBase64(sent.record.value("data").toString().toLatin1()).size();
}

/// Whether the message opens a transfer (an upload or download request).
bool opens_transfer(const FakeChannel::Sent &sent)
{
    const QString op = sent.record.value("op").toString();
    return sent.type == MSG_FILE_REQ && (op == "upload" || op == "download");
}

/// Plays the far side: answers the requests that open the transfer at once, then waits until
/// `window` chunk messages beyond the last of them are out and answers every request in order
/// with what `answer` makes of it.
class FarSide
{
public:
    FarSide(
        std::shared_ptr<FakeChannel> channel, AcknowledgedTransfer &t, int window, Answering answer)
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
        const Answering &answer)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int answered = 0; !m_stop && std::chrono::steady_clock::now() < deadline;) {
            const auto sent = file_messages(*channel);
            int first = 0; // the first chunk message, after the (last) opening request
            for (int i = 0; i < sent.size() && i <= answered; ++i) {
                if (opens_transfer(sent[i]))
                    first = i + 1;
            }
            // The first answer to a chunk waits for the whole window.
            const bool ready = answered < first ? sent.size() > answered
                                                : sent.size() >= first + std::min(window, CHUNKS);
            if (answered == first && ready)
                m_saw_window = true;
            if (!ready || sent.size() <= answered) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            Answer reply = answer(sent[answered], answered);
            reply.json.insert("transfer_id", t.transfer_id());
            if (reply.chunk)
                EXPECT_TRUE(t.accept_data(*reply.chunk));
            else
                t.accept_response(reply.json);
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
    const QByteArray data = content();
    crypto_protocol::Sha256Stream sha;
    sha.add(data);
    const QString hex = QString::fromLatin1(sha.result().toHex());
    // An older far side wants the digest up front and refuses an upload without it; it takes
    // raw chunks if it answers "binary", else Base64 JSON. A newer one takes the digest after
    // the raw chunks, in upload_done. wrong -1: every answer right; otherwise the answer to
    // that chunk acknowledges a byte less.
    enum class Host { OldJson, OldBinary, DigestLast };
    for (const Host host : {Host::OldJson, Host::OldBinary, Host::DigestLast}) {
        for (const int wrong : {-1, 2, CHUNKS}) {
            auto channel = std::make_shared<FakeChannel>();
            AcknowledgedUpload up(channel, path, QStringLiteral("/r"));
            int chunks = 0;
            FarSide far(channel, up, CHUNKS_IN_FLIGHT, [&](const FakeChannel::Sent &req, int) {
                const QString op =
                    req.type == MSG_FILE_DATA ? "upload_chunk" : req.record.value("op").toString();
                QJsonObject r{{"op", op}, {"ok", true}};
                if (op == "upload") {
                    EXPECT_TRUE(req.record.value("binary").toBool()) << "asks for raw chunks";
                    const bool has_digest = req.record.contains("sha256");
                    if (has_digest) {
                        EXPECT_EQ(req.record.value("sha256").toString(), hex);
                    }
                    if (host != Host::DigestLast && !has_digest)
                        return Answer{
                            {{"op", op}, {"ok", false}, {"error", "Geçersiz yükleme isteği."}},
                            std::nullopt};
                    if (host != Host::OldJson)
                        r.insert("binary", true);
                    if (host == Host::DigestLast)
                        r.insert("digest_last", true);
                    return Answer{r, std::nullopt};
                }
                if (op == "upload_done") {
                    EXPECT_EQ(host, Host::DigestLast);
                    EXPECT_EQ(req.record.value("sha256").toString(), hex);
                    r.insert("done", true);
                    r.insert("path", "/r/x.bin");
                    return Answer{r, std::nullopt};
                }
                ++chunks;
                EXPECT_EQ(req.type, host == Host::OldJson ? MSG_FILE_REQ : MSG_FILE_DATA);
                const qint64 end = chunk_end(req);
                r.insert("received", double(end - (chunks == wrong ? 1 : 0)));
                if (end == SIZE && host != Host::DigestLast) {
                    r.insert("done", true);
                    r.insert("path", "/r/x.bin");
                }
                return Answer{r, std::nullopt};
            });
            const QJsonObject result = up.run();
            EXPECT_TRUE(far.saw_whole_window()) << "chunks were not sent ahead";
            EXPECT_EQ(result.value("ok").toBool(), wrong < 0) << int(host) << wrong;
            if (wrong >= 0) {
                EXPECT_EQ(result.value("error").toString(),
                    QStringLiteral("Karşı taraf parçayı onaylamadı; dosya eksik kalabilir."));
            }
        }
    }
}

TEST(ChunkWindow, DownloadChunksAreEachChecked)
{
    const QByteArray data = content();
    crypto_protocol::Sha256Stream sha;
    sha.add(data);
    const QString hex = QString::fromLatin1(sha.result().toHex());
    // An older far side sends the digest up front, in Base64 JSON chunks or raw ones; a newer
    // one after the raw chunks, when download_done asks for it.
    enum class Fault { None, Short, Offset, Digest, JsonAmongBinary };
    enum class Host { OldJson, OldBinary, DigestLast };
    for (const Host host : {Host::OldJson, Host::OldBinary, Host::DigestLast}) {
        const bool binary = host != Host::OldJson;
        for (const Fault fault :
            {Fault::None, Fault::Short, Fault::Offset, Fault::Digest, Fault::JsonAmongBinary}) {
            if (fault == Fault::JsonAmongBinary && !binary)
                continue;
            QTemporaryDir dir;
            auto channel = std::make_shared<FakeChannel>();
            AcknowledgedDownload down(channel, "/r/x.bin", dir.path(), "x.bin");
            FarSide far(channel, down, CHUNKS_IN_FLIGHT, [&](const FakeChannel::Sent &req, int n) {
                const QJsonObject &ask = req.record;
                QJsonObject r{{"op", ask.value("op")}, {"ok", true}};
                EXPECT_TRUE(ask.value("binary").toBool() || (n > 0 && !binary)
                    || ask.value("op") == "download_done")
                    << n;
                const QString digest = fault == Fault::Digest ? QString(64, '0') : hex;
                if (n == 0) {
                    EXPECT_TRUE(ask.value("digest_last").toBool());
                    r.insert("size", double(SIZE));
                    if (host == Host::DigestLast)
                        r.insert("digest_last", true);
                    else
                        r.insert("sha256", digest);
                    if (binary)
                        r.insert("binary", true);
                    return Answer{r, std::nullopt};
                }
                if (ask.value("op") == "download_done") {
                    EXPECT_EQ(host, Host::DigestLast);
                    r.insert("sha256", digest);
                    return Answer{r, std::nullopt};
                }
                qint64 offset = qint64(ask.value("offset").toDouble());
                QByteArray piece = data.mid(int(offset), CHUNK_BYTES);
                if (n == 2 && fault == Fault::Short)
                    piece.chop(1);
                if (n == 3 && fault == Fault::Offset)
                    offset += 1;
                // In binary mode a JSON chunk reply that says ok is still a chunk: the far side
                // may answer either way, and both are checked alike.
                if (binary && !(n == 2 && fault == Fault::JsonAmongBinary)) {
                    QByteArray chunk = make_file_chunk(down.transfer_id(), offset, piece.size());
                    chunk.replace(file_chunk_header_size(down.transfer_id()), piece.size(), piece);
                    return Answer{{}, chunk};
                }
                r.insert("offset", double(offset));
                r.insert("data", QString::fromLatin1(piece.toBase64()));
                return Answer{r, std::nullopt};
            });
            const QJsonObject result = down.run();
            EXPECT_TRUE(far.saw_whole_window());
            const bool good = fault == Fault::None || fault == Fault::JsonAmongBinary;
            EXPECT_EQ(result.value("ok").toBool(), good) << int(host) << int(fault);
            QFile kept(dir.filePath("x.bin"));
            if (good) {
                ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
                EXPECT_EQ(kept.readAll(), data);
            } else {
                EXPECT_FALSE(kept.exists());
                EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
            }
        }
    }
}

TEST(ChunkWindow, BinaryChunksOfOtherTransfersAreNotTaken)
{
    auto channel = std::make_shared<FakeChannel>();
    AcknowledgedDownload down(channel, "/r/x.bin", QStringLiteral("/yok"), "x.bin");
    EXPECT_FALSE(down.accept_data(make_file_chunk(QStringLiteral("baskasi"), 0, 3)));
    EXPECT_FALSE(down.accept_data(QByteArray("\x20"
                                             "bozuk")));
    EXPECT_TRUE(down.accept_data(make_file_chunk(down.transfer_id(), 0, 3)));
}
