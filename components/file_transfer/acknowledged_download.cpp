#include <algorithm>
#include <deque>
#include <limits>
#include <stdexcept>

#include <QFileInfo>

#include "components/file_transfer.h"

namespace file_transfer {

namespace {

constexpr qint64 ANY_SIZE = std::numeric_limits<qint64>::max();

} // namespace

AcknowledgedDownload::AcknowledgedDownload(crypto_protocol::ChannelPtr channel,
    const QString &remote_path, const QString &local_folder, const QString &name)
    : AcknowledgedTransfer(std::move(channel), QStringLiteral("download"))
    , m_remote_path(remote_path)
    , m_local_folder(local_folder)
    , m_name(name)
{
}

// Either form of the answer as one chunk: raw bytes as they came, or a JSON reply's Base64.
FileChunk AcknowledgedDownload::next_chunk()
{
    Reply reply = await_any();
    if (reply.chunk)
        return std::move(*reply.chunk);
    FileChunk chunk;
    chunk.offset = crypto_protocol::json_integer_or(
        reply.json.value(QStringLiteral("offset")), 0, ANY_SIZE, -1);
    chunk.payload =
        QByteArray::fromBase64(reply.json.value(QStringLiteral("data")).toString().toLatin1());
    return chunk;
}

// The digest the host took of what it sent, asked for once every chunk is in.
QByteArray AcknowledgedDownload::final_digest()
{
    QJsonObject done;
    done.insert(QStringLiteral("op"), QStringLiteral("download_done"));
    const QByteArray digest =
        QByteArray::fromHex(request(done).value(QStringLiteral("sha256")).toString().toLatin1());
    if (digest.size() != 32)
        throw std::runtime_error("Karşı taraf dosya bilgisini eksik gönderdi.");
    return digest;
}

QJsonObject AcknowledgedDownload::transfer()
{
    // The name comes from the far side's listing: it may only name a file in this folder.
    if (!is_plain_file_name(m_name))
        throw std::runtime_error(
            QStringLiteral("Geçersiz dosya adı: %1").arg(m_name).toStdString());
    if (!QFileInfo(m_local_folder).isDir())
        throw std::runtime_error(
            QStringLiteral("Yerel klasör bulunamadı: %1").arg(m_local_folder).toStdString());

    QJsonObject start;
    start.insert(QStringLiteral("op"), QStringLiteral("download"));
    start.insert(QStringLiteral("path"), m_remote_path);
    // Asks for raw chunks; a host that does not answer "binary" sends them in Base64 JSON.
    start.insert(QStringLiteral("binary"), true);
    // With raw chunks the digest may come after them, so that the host reads the file once.
    start.insert(QStringLiteral("digest_last"), true);
    const QJsonObject info = request(start);
    const bool binary = info.value(QStringLiteral("binary")).toBool();
    const bool digest_last = binary && info.value(QStringLiteral("digest_last")).toBool();
    const std::optional<qint64> size =
        crypto_protocol::json_integer(info.value(QStringLiteral("size")), 0, ANY_SIZE);
    QByteArray expected =
        QByteArray::fromHex(info.value(QStringLiteral("sha256")).toString().toLatin1());
    if (!size || (expected.size() != 32 && !digest_last))
        throw std::runtime_error("Karşı taraf dosya bilgisini eksik gönderdi.");

    PartialFile partial(m_local_folder);
    if (!partial.is_open())
        throw std::runtime_error("Dosya yerel klasöre yazılamıyor.");
    BackgroundHash hash; // hashes while the next chunk is written
    // Up to CHUNKS_IN_FLIGHT chunks are asked for ahead. The answers come back in order, and
    // each must be exactly the chunk asked for: its offset, and a full chunk but for the last.
    std::deque<qint64> asked;
    qint64 next = 0;
    for (qint64 received = 0; received < *size;) {
        while (next < *size && asked.size() < std::size_t(CHUNKS_IN_FLIGHT)) {
            QJsonObject ask;
            ask.insert(QStringLiteral("op"), QStringLiteral("download_chunk"));
            ask.insert(QStringLiteral("offset"), double(next));
            ask.insert(QStringLiteral("length"), CHUNK_BYTES);
            if (binary)
                ask.insert(QStringLiteral("binary"), true);
            send_request(ask);
            asked.push_back(next);
            next += std::min<qint64>(CHUNK_BYTES, *size - next);
        }
        const FileChunk chunk = next_chunk();
        const QByteArray data = chunk.data();
        const qint64 offset = chunk.offset;
        if (offset != asked.front() || offset != received
            || data.size() != std::min<qint64>(CHUNK_BYTES, *size - received))
            throw std::runtime_error("Aktarım sırası bozuldu; dosya kaydedilmedi.");
        asked.pop_front();
        if (!partial.write(data))
            throw std::runtime_error("Dosya yazılamadı (disk dolu olabilir).");
        hash.add(chunk.payload, chunk.data_start);
        received += data.size();
    }
    if (digest_last)
        expected = final_digest();
    if (hash.result() != expected)
        throw std::runtime_error("SHA-256 doğrulaması başarısız; dosya kaydedilmedi.");
    const QString target = unused_file_path(m_local_folder, m_name);
    if (!partial.commit(target))
        throw std::runtime_error("Dosya hedef adına taşınamadı.");
    QJsonObject result;
    result.insert(QStringLiteral("path"), target);
    return result;
}

} // namespace file_transfer
