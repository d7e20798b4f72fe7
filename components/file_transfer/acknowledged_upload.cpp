#include <algorithm>
#include <deque>
#include <limits>
#include <optional>
#include <stdexcept>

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

namespace {

[[noreturn]] void file_changed()
{
    throw std::runtime_error("Dosya okunurken değişti ya da okunamadı.");
}

} // namespace

// The file is read straight into the message behind its header: no copy on the way out.
// The hash, when taken on the way, sees the very bytes that are sent.
void AcknowledgedUpload::send_binary_chunk(
    QFile &file, qint64 offset, int length, BackgroundHash *hash)
{
    QByteArray chunk = make_file_chunk(transfer_id(), offset, length);
    const int start = file_chunk_header_size(transfer_id());
    if (file.read(chunk.data() + start, length) != length)
        file_changed();
    send_chunk(chunk);
    if (hash)
        hash->add(chunk, start);
}

void AcknowledgedUpload::send_json_chunk(QFile &file, qint64 offset, int length)
{
    const QByteArray data = file.read(length);
    if (data.size() != length)
        file_changed();
    QJsonObject chunk;
    chunk.insert(QStringLiteral("op"), QStringLiteral("upload_chunk"));
    chunk.insert(QStringLiteral("offset"), double(offset));
    chunk.insert(QStringLiteral("data"), QString::fromLatin1(data.toBase64()));
    send_request(chunk);
}

QJsonObject AcknowledgedUpload::start_request(qint64 size) const
{
    QJsonObject start;
    start.insert(QStringLiteral("op"), QStringLiteral("upload"));
    start.insert(QStringLiteral("name"), QFileInfo(m_local_file).fileName());
    start.insert(QStringLiteral("folder"), m_remote_folder);
    start.insert(QStringLiteral("size"), double(size));
    // Asks for raw chunks; a host that does not answer "binary" gets them in Base64 JSON.
    start.insert(QStringLiteral("binary"), true);
    return start;
}

// First asks to send the digest after the bytes, so that the file is read once, hashed while it
// is sent. A host that refuses an upload without a digest up front is asked again with one.
QJsonObject AcknowledgedUpload::start_upload(QFile &file, bool &digest_last)
{
    QJsonObject start = start_request(file.size());
    start.insert(QStringLiteral("digest_last"), true);
    try {
        const QJsonObject reply = request(start);
        digest_last = reply.value(QStringLiteral("digest_last")).toBool()
            && reply.value(QStringLiteral("binary")).toBool();
        if (digest_last)
            return reply;
        throw std::runtime_error("Karşı taraf dosya özetini önceden istiyor.");
    } catch (const std::exception &) {
        throw_if_cancelled();
    }
    digest_last = false;
    crypto_protocol::Sha256Stream hash;
    if (!hash.add(file) || !file.seek(0))
        throw std::runtime_error("Dosya okunamadı.");
    start = start_request(file.size());
    start.insert(QStringLiteral("sha256"), QString::fromLatin1(hash.result().toHex()));
    return request(start);
}

// The digest of what was sent, for the host to compare before it keeps the file.
QJsonObject AcknowledgedUpload::finish_upload(BackgroundHash &hash)
{
    QJsonObject done;
    done.insert(QStringLiteral("op"), QStringLiteral("upload_done"));
    done.insert(QStringLiteral("sha256"), QString::fromLatin1(hash.result().toHex()));
    return request(done);
}

QJsonObject AcknowledgedUpload::transfer()
{
    QFile file(m_local_file);
    if (!QFileInfo(m_local_file).isFile() || !file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Dosya okunamadı: %1").arg(m_local_file).toStdString());
    const qint64 size = file.size();
    bool digest_last = false;
    QJsonObject reply = start_upload(file, digest_last);
    std::optional<BackgroundHash> hash;
    if (digest_last)
        hash.emplace();
    const bool binary = reply.value(QStringLiteral("binary")).toBool();
    // Up to CHUNKS_IN_FLIGHT chunks travel ahead of their answers. The far side writes them in
    // order and answers each with the bytes it holds so far, which must be exactly where that
    // chunk ends; the first refusal or mismatch ends the upload.
    std::deque<qint64> unanswered; // where each chunk sent and not yet answered ends
    for (qint64 offset = 0; offset < size || !unanswered.empty();) {
        while (offset < size && unanswered.size() < std::size_t(CHUNKS_IN_FLIGHT)) {
            const int length = int(std::min<qint64>(CHUNK_BYTES, size - offset));
            if (binary)
                send_binary_chunk(file, offset, length, hash ? &*hash : nullptr);
            else
                send_json_chunk(file, offset, length);
            offset += length;
            unanswered.push_back(offset);
        }
        reply = await_reply();
        const std::optional<qint64> held = crypto_protocol::json_integer(
            reply.value(QStringLiteral("received")), 0, std::numeric_limits<qint64>::max());
        if (held != unanswered.front())
            throw std::runtime_error("Karşı taraf parçayı onaylamadı; dosya eksik kalabilir.");
        unanswered.pop_front();
    }
    if (hash)
        reply = finish_upload(*hash);
    if ((size > 0 || hash) && !reply.value(QStringLiteral("done")).toBool())
        throw std::runtime_error("Karşı taraf dosyanın tamamını onaylamadı.");
    QJsonObject result;
    result.insert(QStringLiteral("path"), reply.value(QStringLiteral("path")).toString());
    return result;
}

} // namespace file_transfer
