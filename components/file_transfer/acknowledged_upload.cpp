#include <stdexcept>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include "components/file_transfer.h"

namespace file_transfer {

AcknowledgedUpload::AcknowledgedUpload(crypto_protocol::ChannelPtr channel,
    const QString &local_file_path, const QString &remote_folder)
    : AcknowledgedTransfer(std::move(channel), QStringLiteral("upload"))
    , m_local_file(local_file_path)
    , m_remote_folder(remote_folder)
{
}

QJsonObject AcknowledgedUpload::transfer()
{
    QFile file(m_local_file);
    if (!QFileInfo(m_local_file).isFile() || !file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Dosya okunamadı: %1").arg(m_local_file).toStdString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file) || !file.seek(0))
        throw std::runtime_error("Dosya okunamadı.");
    const qint64 size = file.size();

    QJsonObject start;
    start.insert(QStringLiteral("op"), QStringLiteral("upload"));
    start.insert(QStringLiteral("name"), QFileInfo(m_local_file).fileName());
    start.insert(QStringLiteral("folder"), m_remote_folder);
    start.insert(QStringLiteral("size"), double(size));
    start.insert(QStringLiteral("sha256"), QString::fromLatin1(hash.result().toHex()));
    QJsonObject reply = request(start);
    // Each chunk waits for the far side's answer: it has been written before the next leaves.
    for (qint64 offset = 0; offset < size;) {
        const QByteArray data = file.read(CHUNK_BYTES);
        if (data.isEmpty())
            throw std::runtime_error("Dosya okunurken değişti ya da okunamadı.");
        QJsonObject chunk;
        chunk.insert(QStringLiteral("op"), QStringLiteral("upload_chunk"));
        chunk.insert(QStringLiteral("offset"), double(offset));
        chunk.insert(QStringLiteral("data"), QString::fromLatin1(data.toBase64()));
        reply = request(chunk);
        offset += data.size();
    }
    if (size > 0 && !reply.value(QStringLiteral("done")).toBool())
        throw std::runtime_error("Karşı taraf dosyanın tamamını onaylamadı.");
    QJsonObject result;
    result.insert(QStringLiteral("path"), reply.value(QStringLiteral("path")).toString());
    return result;
}

} // namespace file_transfer
