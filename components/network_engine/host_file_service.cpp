#include "components/network_engine/host_file_service.h"

#include <algorithm>
#include <limits>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include "components/file_transfer.h"
#include "components/network_engine/file_audit_trail.h"
#include "components/os_bridge.h"

namespace network_engine {

namespace {

const QString K_OP = QStringLiteral("op");
const QString K_OK = QStringLiteral("ok");
const QString K_ERROR = QStringLiteral("error");
const QString K_PATH = QStringLiteral("path");
const QString K_ID = QStringLiteral("transfer_id");

QJsonObject reply(const QJsonObject &request, bool ok, const QString &error = QString())
{
    QJsonObject r;
    r.insert(K_OP, request.value(K_OP).toString());
    if (request.contains(K_ID))
        r.insert(K_ID, request.value(K_ID).toString());
    r.insert(K_OK, ok);
    if (!ok)
        r.insert(K_ERROR, error);
    return r;
}

constexpr qint64 ANY_SIZE = std::numeric_limits<qint64>::max();

crypto_protocol::Packet json_packet(const QJsonObject &reply)
{
    return {crypto_protocol::MSG_FILE_RESP, QJsonDocument(reply).toJson(QJsonDocument::Compact)};
}

// The JSON request a binary chunk stands for, so that its answer names op and transfer_id.
QJsonObject chunk_request(const std::optional<file_transfer::FileChunk> &chunk)
{
    QJsonObject r;
    r.insert(K_OP, QStringLiteral("upload_chunk"));
    if (chunk)
        r.insert(K_ID, chunk->transfer_id);
    return r;
}

QJsonObject message_request(const crypto_protocol::Packet &message)
{
    if (message.type == crypto_protocol::MSG_FILE_DATA)
        return chunk_request(file_transfer::read_file_chunk(message.payload));
    const QJsonDocument doc = crypto_protocol::parse_peer_json(message.payload);
    return doc.isObject() ? doc.object() : QJsonObject();
}

QString outside_root_text()
{
    return QStringLiteral("Bu yol aktarım klasörünün dışında; erişim reddedildi.");
}

QString bad_id_text()
{
    return QStringLiteral(
        "Geçersiz aktarım kimliği: 1-64 karakter, yalnızca A-Z, a-z, 0-9, \"_\" ve \"-\".");
}

// A missing length asks for the most one chunk carries, and so does a larger one; anything
// but a positive integer is refused (0).
qint64 chunk_length(const QJsonValue &asked)
{
    if (asked.isUndefined())
        return HostFileService::MAX_CHUNK_BYTES;
    return std::min<qint64>(
        crypto_protocol::json_integer_or(asked, 1, ANY_SIZE, 0), HostFileService::MAX_CHUNK_BYTES);
}

// A request that asks for raw chunks learns from the reply that this side sends and takes them.
void offer_binary(const QJsonObject &request, QJsonObject &r)
{
    if (request.value(QStringLiteral("binary")).toBool())
        r.insert(QStringLiteral("binary"), true);
}

QJsonObject entry_json(const os_bridge::DirectoryEntry &e)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), e.name);
    o.insert(K_PATH, e.path);
    o.insert(QStringLiteral("is_dir"), e.is_dir);
    o.insert(QStringLiteral("size"), double(e.size));
    return o;
}

} // namespace

HostFileService::HostFileService(const FileRootPolicy &policy, FileAuditTrail *trail)
    : m_policy(policy)
    , m_trail(trail)
{
}

// Open uploads remove their temporary files as they go.
HostFileService::~HostFileService() = default;

QJsonObject HostFileService::handle(const QJsonObject &request)
{
    return noted(request, dispatch(request));
}

QJsonObject HostFileService::noted(const QJsonObject &request, QJsonObject reply) const
{
    if (m_trail && !reply.value(K_OK).toBool())
        m_trail->refused(request, reply.value(K_ERROR).toString());
    return reply;
}

void HostFileService::download_finished(const Download &down, const QByteArray &sha256) const
{
    if (m_trail)
        m_trail->downloaded(down.path, down.size, sha256);
}

QJsonObject HostFileService::dispatch(const QJsonObject &request)
{
    const QString op = request.value(K_OP).toString();
    if (op == QLatin1String("list"))
        return list(request);
    if (op == QLatin1String("mkdir"))
        return mkdir(request);
    if (op == QLatin1String("upload"))
        return upload(request);
    if (op == QLatin1String("upload_chunk"))
        return upload_chunk(request);
    if (op == QLatin1String("upload_done"))
        return upload_done(request);
    if (op == QLatin1String("download"))
        return download(request);
    if (op == QLatin1String("download_chunk"))
        return download_chunk(request);
    if (op == QLatin1String("download_done"))
        return download_done(request);
    return reply(request, false, QStringLiteral("Bilinmeyen dosya işlemi."));
}

crypto_protocol::Packet HostFileService::answer(const crypto_protocol::Packet &message)
{
    if (message.type == crypto_protocol::MSG_FILE_DATA) {
        const std::optional<file_transfer::FileChunk> chunk =
            file_transfer::read_file_chunk(message.payload);
        const QJsonObject request = chunk_request(chunk);
        if (!chunk)
            return json_packet(
                noted(request, reply(request, false, QStringLiteral("Geçersiz dosya parçası."))));
        return json_packet(
            noted(request, upload_data(request, chunk->offset, chunk->payload, chunk->data_start)));
    }
    const QJsonObject request = message_request(message);
    if (request.value(K_OP).toString() == QLatin1String("download_chunk")
        && request.value(QStringLiteral("binary")).toBool())
        return download_chunk_binary(request);
    return json_packet(handle(request));
}

crypto_protocol::Packet HostFileService::refusal(
    const crypto_protocol::Packet &message, const QString &error, FileAuditTrail *trail)
{
    const QJsonObject request = message_request(message);
    if (trail)
        trail->refused(request, error);
    return json_packet(reply(request, false, error));
}

QJsonObject HostFileService::list(const QJsonObject &request)
{
    const std::optional<QString> folder = m_policy.resolve(request.value(K_PATH).toString());
    if (!folder)
        return reply(request, false, outside_root_text());
    if (!QFileInfo(*folder).isDir())
        return reply(request, false, QStringLiteral("Klasör bulunamadı."));
    const os_bridge::DirectoryListing listing = os_bridge::list_directory_entries(*folder);
    QJsonObject r = reply(request, listing.error.isEmpty(), listing.error);
    r.insert(K_PATH, listing.path);
    // The reply must stay within what the operator takes of one listing; a folder too large
    // for it is shown in part, and says so.
    constexpr int ROOM_FOR_KEYS = 64;
    qint64 room = crypto_protocol::max_json_record_bytes(crypto_protocol::MSG_FILE_RESP)
        - QJsonDocument(r).toJson(QJsonDocument::Compact).size() - ROOM_FOR_KEYS;
    QJsonArray entries;
    for (const os_bridge::DirectoryEntry &e : listing.entries) {
        const QJsonObject entry = entry_json(e);
        room -= QJsonDocument(entry).toJson(QJsonDocument::Compact).size() + 1;
        if (room < 0) {
            r.insert(QStringLiteral("truncated"), true);
            break;
        }
        entries.append(entry);
    }
    r.insert(QStringLiteral("entries"), entries);
    return r;
}

QJsonObject HostFileService::mkdir(const QJsonObject &request)
{
    const std::optional<QString> folder = m_policy.resolve(request.value(K_PATH).toString());
    if (!folder)
        return reply(request, false, outside_root_text());
    if (QFileInfo::exists(*folder))
        return reply(request, false, QStringLiteral("Bu adla bir klasör ya da dosya zaten var."));
    if (!QDir().mkdir(*folder))
        return reply(request, false, QStringLiteral("Klasör oluşturulamadı."));
    if (m_trail)
        m_trail->folder_created(*folder);
    QJsonObject r = reply(request, true);
    r.insert(K_PATH, *folder);
    return r;
}

bool HostFileService::may_open_another() const
{
    return m_uploads.size() + m_downloads.size() < MAX_OPEN_TRANSFERS;
}

QJsonObject HostFileService::upload(const QJsonObject &request)
{
    const QString id = request.value(K_ID).toString();
    if (!file_transfer::is_valid_transfer_id(id))
        return reply(request, false, bad_id_text());
    const QString name = request.value(QStringLiteral("name")).toString();
    const std::optional<qint64> size =
        crypto_protocol::json_integer(request.value(QStringLiteral("size")), 0, ANY_SIZE);
    const QByteArray sha =
        QByteArray::fromHex(request.value(QStringLiteral("sha256")).toString().toLatin1());
    // Raw chunks may carry their digest after them, in upload_done; else it comes up front.
    const bool digest_last = request.value(QStringLiteral("binary")).toBool()
        && request.value(QStringLiteral("digest_last")).toBool()
        && !request.contains(QStringLiteral("sha256"));
    if (m_uploads.contains(id) || !file_transfer::is_plain_file_name(name) || !size
        || (sha.size() != 32 && !digest_last))
        return reply(request, false, QStringLiteral("Geçersiz yükleme isteği."));
    if (!may_open_another())
        return reply(request, false, QStringLiteral("Aynı anda çok fazla aktarım var."));
    const std::optional<QString> folder =
        m_policy.resolve(request.value(QStringLiteral("folder")).toString());
    if (!folder)
        return reply(request, false, outside_root_text());
    if (!QFileInfo(*folder).isDir())
        return reply(request, false, QStringLiteral("Hedef klasör bulunamadı."));

    auto up = std::make_shared<Upload>();
    up->final_path = file_transfer::unused_file_path(*folder, name);
    up->size = *size;
    up->sha256 = digest_last ? QByteArray() : sha;
    up->digest_last = digest_last;
    // Written under a hidden temporary name of the service's own making and renamed only once
    // its digest is verified; the peer's transfer_id only keys the upload.
    up->file = std::make_unique<file_transfer::PartialFile>(*folder);
    if (!up->file->is_open())
        return reply(request, false, QStringLiteral("Dosya hedef klasöre yazılamıyor."));
    m_uploads.insert(id, up);
    if (*size == 0 && !digest_last)
        return finish_upload(request, *up);
    QJsonObject r = reply(request, true);
    r.insert(K_PATH, up->final_path);
    offer_binary(request, r);
    if (digest_last)
        r.insert(QStringLiteral("digest_last"), true);
    return r;
}

QJsonObject HostFileService::upload_chunk(const QJsonObject &request)
{
    const qint64 offset =
        crypto_protocol::json_integer_or(request.value(QStringLiteral("offset")), 0, ANY_SIZE, -1);
    return upload_data(request, offset,
        QByteArray::fromBase64(request.value(QStringLiteral("data")).toString().toLatin1()));
}

// One chunk of an upload, from JSON or binary: it must start where the file ends so far and
// stay inside the announced size (compared by subtraction, which cannot overflow). The bytes are
// written here and hashed on the hash's own thread meanwhile.
QJsonObject HostFileService::upload_data(
    const QJsonObject &request, qint64 offset, const QByteArray &payload, int start)
{
    const QString id = request.value(K_ID).toString();
    const auto it = m_uploads.find(id);
    if (it == m_uploads.end())
        return reply(request, false, QStringLiteral("Bilinmeyen aktarım."));
    Upload &up = **it;
    const int length = payload.size() - start;
    if (offset != up.received || length > MAX_CHUNK_BYTES || length > up.size - up.received) {
        m_uploads.erase(it);
        return reply(request, false, QStringLiteral("Aktarım sırası bozuldu; dosya kaydedilmedi."));
    }
    if (!up.file->write(QByteArray::fromRawData(payload.constData() + start, length))) {
        m_uploads.erase(it);
        return reply(request, false, QStringLiteral("Dosya yazılamadı (disk dolu olabilir)."));
    }
    up.hash.add(payload, start);
    up.received += length;
    if (up.received == up.size && !up.digest_last)
        return finish_upload(request, up);
    QJsonObject r = reply(request, true);
    r.insert(QStringLiteral("received"), double(up.received));
    return r;
}

// The digest of an upload that sends it after its bytes: only once all of them are written.
QJsonObject HostFileService::upload_done(const QJsonObject &request)
{
    const auto it = m_uploads.find(request.value(K_ID).toString());
    if (it == m_uploads.end())
        return reply(request, false, QStringLiteral("Bilinmeyen aktarım."));
    Upload &up = **it;
    up.sha256 = QByteArray::fromHex(request.value(QStringLiteral("sha256")).toString().toLatin1());
    if (!up.digest_last || up.received != up.size || up.sha256.size() != 32) {
        m_uploads.erase(it);
        return reply(request, false, QStringLiteral("Aktarım sırası bozuldu; dosya kaydedilmedi."));
    }
    return finish_upload(request, up);
}

// Answers the request that completed the upload: the last chunk, or an empty file's upload.
QJsonObject HostFileService::finish_upload(const QJsonObject &request, Upload &up)
{
    const QString id = request.value(K_ID).toString();
    if (up.hash.result() != up.sha256) {
        m_uploads.remove(id);
        return reply(
            request, false, QStringLiteral("SHA-256 doğrulaması başarısız; dosya kaydedilmedi."));
    }
    if (!up.file->commit(up.final_path)) {
        m_uploads.remove(id);
        return reply(request, false, QStringLiteral("Dosya hedef adına taşınamadı."));
    }
    if (m_trail)
        m_trail->uploaded(up.final_path, up.size, up.sha256);
    QJsonObject r = reply(request, true);
    r.insert(QStringLiteral("received"), double(up.size));
    const QString path = up.final_path;
    m_uploads.remove(id); // up is gone from here on
    r.insert(QStringLiteral("done"), true);
    r.insert(K_PATH, path);
    return r;
}

QJsonObject HostFileService::download(const QJsonObject &request)
{
    const QString id = request.value(K_ID).toString();
    if (!file_transfer::is_valid_transfer_id(id))
        return reply(request, false, bad_id_text());
    if (m_downloads.contains(id))
        return reply(request, false, QStringLiteral("Geçersiz indirme isteği."));
    if (!may_open_another())
        return reply(request, false, QStringLiteral("Aynı anda çok fazla aktarım var."));
    const std::optional<QString> path = m_policy.resolve(request.value(K_PATH).toString());
    if (!path)
        return reply(request, false, outside_root_text());
    auto down = std::make_shared<Download>();
    down->path = *path;
    down->file = std::make_unique<QFile>(*path);
    if (!QFileInfo(*path).isFile() || !down->file->open(QIODevice::ReadOnly))
        return reply(request, false, QStringLiteral("Dosya okunamadı."));
    // The digest goes up front so that the operator can verify what arrives; with raw chunks it
    // may instead come after them, in download_done, taken while the chunks are read.
    const bool digest_last = request.value(QStringLiteral("binary")).toBool()
        && request.value(QStringLiteral("digest_last")).toBool();
    QByteArray sha;
    if (digest_last) {
        down->hash.emplace();
    } else {
        crypto_protocol::Sha256Stream hash;
        if (!hash.add(*down->file) || !down->file->seek(0))
            return reply(request, false, QStringLiteral("Dosya okunamadı."));
        sha = hash.result();
        down->sha256 = sha;
    }
    down->size = down->file->size();
    if (down->size > 0 || digest_last)
        m_downloads.insert(id, down); // an empty file needs no chunk, so keeps no slot
    else
        download_finished(*down, sha);
    QJsonObject r = reply(request, true);
    r.insert(QStringLiteral("size"), double(down->size));
    if (digest_last)
        r.insert(QStringLiteral("digest_last"), true);
    else
        r.insert(QStringLiteral("sha256"), QString::fromLatin1(sha.toHex()));
    r.insert(QStringLiteral("name"), QFileInfo(*path).fileName());
    offer_binary(request, r);
    return r;
}

HostFileService::Download *HostFileService::seek_chunk(
    const QJsonObject &request, qint64 &length, QJsonObject &refusal)
{
    const QString id = request.value(K_ID).toString();
    const auto it = m_downloads.find(id);
    if (it == m_downloads.end()) {
        refusal = reply(request, false, QStringLiteral("Bilinmeyen aktarım."));
        return nullptr;
    }
    Download &down = **it;
    const qint64 offset =
        crypto_protocol::json_integer_or(request.value(QStringLiteral("offset")), 0, down.size, -1);
    length = chunk_length(request.value(QStringLiteral("length")));
    if (offset < 0 || length <= 0 || (down.hash && offset != down.sent)
        || !down.file->seek(offset)) {
        m_downloads.remove(id);
        refusal = reply(request, false, QStringLiteral("Geçersiz indirme konumu."));
        return nullptr;
    }
    return &down;
}

QJsonObject HostFileService::download_chunk(const QJsonObject &request)
{
    qint64 length = 0;
    QJsonObject refusal;
    Download *down = seek_chunk(request, length, refusal);
    if (!down)
        return refusal;
    const qint64 offset = down->file->pos();
    const QByteArray data = down->file->read(length);
    QJsonObject r = reply(request, true);
    r.insert(QStringLiteral("offset"), double(offset));
    r.insert(QStringLiteral("data"), QString::fromLatin1(data.toBase64()));
    r.insert(QStringLiteral("eof"), chunk_sent(request.value(K_ID).toString(), *down, data, 0));
    return r;
}

bool HostFileService::chunk_sent(
    const QString &id, Download &down, const QByteArray &payload, int start)
{
    const qint64 end = down.file->pos();
    if (down.hash) {
        down.hash->add(payload, start);
        down.sent = end;
    }
    const bool eof = end >= down.size;
    if (eof && !down.hash) {
        download_finished(down, down.sha256);
        m_downloads.remove(id); // down is gone from here on
    }
    return eof;
}

// The digest of a download that sends it after its bytes: only once all of them went out.
QJsonObject HostFileService::download_done(const QJsonObject &request)
{
    const QString id = request.value(K_ID).toString();
    const auto it = m_downloads.find(id);
    if (it == m_downloads.end())
        return reply(request, false, QStringLiteral("Bilinmeyen aktarım."));
    const std::shared_ptr<Download> down = *it;
    m_downloads.erase(it);
    if (!down->hash || down->sent != down->size)
        return reply(request, false, QStringLiteral("Aktarım sırası bozuldu; dosya kaydedilmedi."));
    const QByteArray digest = down->hash->result();
    download_finished(*down, digest);
    QJsonObject r = reply(request, true);
    r.insert(QStringLiteral("sha256"), QString::fromLatin1(digest.toHex()));
    return r;
}

// The bytes are read straight into the message behind its header. The chunk ends at the
// file's size as announced; a file that shrank meanwhile ends the download.
crypto_protocol::Packet HostFileService::download_chunk_binary(const QJsonObject &request)
{
    qint64 length = 0;
    QJsonObject refusal;
    Download *down = seek_chunk(request, length, refusal);
    if (!down)
        return json_packet(noted(request, refusal));
    const QString id = request.value(K_ID).toString();
    const qint64 offset = down->file->pos();
    const int size = int(std::min(length, down->size - offset));
    QByteArray payload = file_transfer::make_file_chunk(id, offset, size);
    const int start = file_transfer::file_chunk_header_size(id);
    if (down->file->read(payload.data() + start, size) != size) {
        m_downloads.remove(id); // down is gone from here on
        return json_packet(
            noted(request, reply(request, false, QStringLiteral("Dosya okunamadı."))));
    }
    chunk_sent(id, *down, payload, start);
    return {crypto_protocol::MSG_FILE_DATA, payload};
}

} // namespace network_engine
