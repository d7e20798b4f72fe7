#include <stdexcept>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include "components/file_transfer.h"

namespace file_transfer {

namespace {

// Removes the partial file unless the download got as far as keeping it.
struct PartialFile
{
    QFile file;
    bool keep = false;
    ~PartialFile()
    {
        if (!keep) {
            file.close();
            file.remove();
        }
    }
};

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
    const qint64 size = qint64(info.value(QStringLiteral("size")).toDouble(-1));
    const QByteArray expected =
        QByteArray::fromHex(info.value(QStringLiteral("sha256")).toString().toLatin1());
    if (size < 0 || expected.size() != 32)
        throw std::runtime_error("Karşı taraf dosya bilgisini eksik gönderdi.");

    PartialFile partial;
    partial.file.setFileName(partial_file_path(m_local_folder, m_name, transfer_id()));
    if (!partial.file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("Dosya yerel klasöre yazılamıyor.");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (qint64 received = 0; received < size;) {
        QJsonObject chunk;
        chunk.insert(QStringLiteral("op"), QStringLiteral("download_chunk"));
        chunk.insert(QStringLiteral("offset"), double(received));
        chunk.insert(QStringLiteral("length"), CHUNK_BYTES);
        const QJsonObject reply = request(chunk);
        const QByteArray data =
            QByteArray::fromBase64(reply.value(QStringLiteral("data")).toString().toLatin1());
        if (qint64(reply.value(QStringLiteral("offset")).toDouble(-1)) != received || data.isEmpty()
            || received + data.size() > size)
            throw std::runtime_error("Aktarım sırası bozuldu; dosya kaydedilmedi.");
        if (partial.file.write(data) != data.size())
            throw std::runtime_error("Dosya yazılamadı (disk dolu olabilir).");
        hash.addData(data);
        received += data.size();
    }
    partial.file.close();
    if (hash.result() != expected)
        throw std::runtime_error("SHA-256 doğrulaması başarısız; dosya kaydedilmedi.");
    const QString target = unused_file_path(m_local_folder, m_name);
    if (!QFile::rename(partial.file.fileName(), target))
        throw std::runtime_error("Dosya hedef adına taşınamadı.");
    partial.keep = true;
    QJsonObject result;
    result.insert(QStringLiteral("path"), target);
    return result;
}

} // namespace file_transfer
