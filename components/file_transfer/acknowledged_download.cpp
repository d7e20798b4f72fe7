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
    const QJsonObject info = request(start);
    const std::optional<qint64> size =
        crypto_protocol::json_integer(info.value(QStringLiteral("size")), 0, ANY_SIZE);
    const QByteArray expected =
        QByteArray::fromHex(info.value(QStringLiteral("sha256")).toString().toLatin1());
    if (!size || expected.size() != 32)
        throw std::runtime_error("Karşı taraf dosya bilgisini eksik gönderdi.");

    PartialFile partial(m_local_folder);
    if (!partial.is_open())
        throw std::runtime_error("Dosya yerel klasöre yazılamıyor.");
    crypto_protocol::Sha256Stream hash;
    // Up to CHUNKS_IN_FLIGHT chunks are asked for ahead. The answers come back in order, and
    // each must be exactly the chunk asked for: its offset, and a full chunk but for the last.
    std::deque<qint64> asked;
    qint64 next = 0;
    for (qint64 received = 0; received < *size;) {
        while (next < *size && asked.size() < std::size_t(CHUNKS_IN_FLIGHT)) {
            QJsonObject chunk;
            chunk.insert(QStringLiteral("op"), QStringLiteral("download_chunk"));
            chunk.insert(QStringLiteral("offset"), double(next));
            chunk.insert(QStringLiteral("length"), CHUNK_BYTES);
            send_request(chunk);
            asked.push_back(next);
            next += CHUNK_BYTES;
        }
        const QJsonObject reply = await_reply();
        const QByteArray data =
            QByteArray::fromBase64(reply.value(QStringLiteral("data")).toString().toLatin1());
        const qint64 offset = crypto_protocol::json_integer_or(
            reply.value(QStringLiteral("offset")), 0, ANY_SIZE, -1);
        if (offset != asked.front() || offset != received
            || data.size() != std::min<qint64>(CHUNK_BYTES, *size - received))
            throw std::runtime_error("Aktarım sırası bozuldu; dosya kaydedilmedi.");
        asked.pop_front();
        if (!partial.write(data))
            throw std::runtime_error("Dosya yazılamadı (disk dolu olabilir).");
        hash.add(data);
        received += data.size();
    }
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
