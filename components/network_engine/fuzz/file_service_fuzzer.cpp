// Fuzzes the host's file service with what a session may send. An even first byte feeds the
// rest as JSON lines, one request each; an odd one builds a run of well-formed requests from
// the bytes, so uploads and downloads get past their first checks, with chunks in either form
// (Base64 JSON or binary MSG_FILE_DATA, well-formed or raw bytes). After every input nothing
// may exist beside the transfer root; every JSON reply names its op and carries ok, and every
// binary one is a well-formed chunk of the download it answers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <QCryptographicHash>
#include <QDir>
#include <QHash>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include "components/file_transfer.h"
#include "components/network_engine.h"
#include "components/network_engine/host_file_service.h"

using network_engine::FileRootPolicy;
using network_engine::HostFileService;

namespace {

constexpr int MAX_REQUESTS = 32;

const QTemporaryDir &base()
{
    static const QTemporaryDir dir;
    return dir;
}

QString root_path()
{
    return base().path() + QStringLiteral("/root");
}

// Whatever was asked, the only thing in the folder above the root is the root.
void check_nothing_beside_root()
{
    const QStringList beside =
        QDir(base().path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (beside != QStringList{QStringLiteral("root")})
        __builtin_trap();
}

void handle_checked(HostFileService &service, const QJsonObject &request)
{
    const QJsonObject reply = service.handle(request);
    if (!reply.value(QStringLiteral("ok")).isBool()
        || reply.value(QStringLiteral("op"))
            != QJsonValue(request.value(QStringLiteral("op")).toString()))
        __builtin_trap();
    check_nothing_beside_root();
}

// The message-level form: a binary answer must read back as a chunk of the asked transfer.
void answer_checked(HostFileService &service, const crypto_protocol::Packet &message,
    const QString &op, const QString &id)
{
    const crypto_protocol::Packet answer = service.answer(message);
    if (answer.type == crypto_protocol::MSG_FILE_DATA) {
        const std::optional<file_transfer::FileChunk> chunk =
            file_transfer::read_file_chunk(answer.payload);
        if (op != QLatin1String("download_chunk") || !chunk || chunk->transfer_id != id
            || chunk->size() > HostFileService::MAX_CHUNK_BYTES)
            __builtin_trap();
    } else {
        const QJsonObject reply = QJsonDocument::fromJson(answer.payload).object();
        if (answer.type != crypto_protocol::MSG_FILE_RESP
            || !reply.value(QStringLiteral("ok")).isBool()
            || reply.value(QStringLiteral("op")) != QJsonValue(op))
            __builtin_trap();
    }
    check_nothing_beside_root();
}

crypto_protocol::Packet chunk_message(const QString &id, qint64 offset, const QByteArray &bytes)
{
    QByteArray payload = file_transfer::make_file_chunk(id, offset, bytes.size());
    payload.replace(file_transfer::file_chunk_header_size(id), bytes.size(), bytes);
    return {crypto_protocol::MSG_FILE_DATA, payload};
}

void json_lines(const QByteArray &data, HostFileService &service)
{
    const QList<QByteArray> lines = data.split('\n');
    for (int i = 0; i < lines.size() && i < MAX_REQUESTS; ++i) {
        const QJsonDocument doc = QJsonDocument::fromJson(lines[i]);
        if (!doc.isObject())
            continue;
        handle_checked(service, doc.object());
    }
}

// Numbers a peer might try: the edges of qint64 and of doubles, fractions, and small counts.
QJsonValue number(FuzzedDataProvider &in)
{
    static const double EDGES[] = {0, 1, -1, 0.5, 1e300, -1e300, 9223372036854775808.0,
        -9223372036854775808.0, 9007199254740993.0, 524288, 524289, 65536};
    if (in.ConsumeBool())
        return double(in.ConsumeIntegralInRange<int>(0, 1 << 20));
    return EDGES[in.ConsumeIntegralInRange<size_t>(0, std::size(EDGES) - 1)];
}

QString text(FuzzedDataProvider &in)
{
    static const char *const WORDS[] = {"", ".", "..", "/", "a", ".n.", "../x", "a/b", "\\", "t1",
        "t2", "/../../x", "n", "dosya.txt", "alt"};
    if (in.ConsumeBool())
        return QString::fromUtf8(WORDS[in.ConsumeIntegralInRange<size_t>(0, std::size(WORDS) - 1)]);
    const std::string s = in.ConsumeRandomLengthString(80);
    return QString::fromUtf8(s.data(), int(s.size()));
}

QJsonObject structured_request(FuzzedDataProvider &in, QHash<QString, QByteArray> &blobs)
{
    static const char *const OPS[] = {"list", "mkdir", "upload", "upload_chunk", "upload_done",
        "download", "download_chunk", "download_done", "delete"};
    QJsonObject r;
    const QString op =
        QString::fromLatin1(OPS[in.ConsumeIntegralInRange<size_t>(0, std::size(OPS) - 1)]);
    const QString id = text(in);
    r.insert(QStringLiteral("op"), op);
    r.insert(QStringLiteral("transfer_id"), id);
    r.insert(QStringLiteral("path"), text(in));
    if (op == QLatin1String("upload")) {
        const std::string bytes = in.ConsumeRandomLengthString(4096);
        const QByteArray blob(bytes.data(), int(bytes.size()));
        blobs.insert(id, blob);
        r.insert(QStringLiteral("name"), text(in));
        r.insert(QStringLiteral("folder"), text(in));
        r.insert(QStringLiteral("size"), in.ConsumeBool() ? double(blob.size()) : number(in));
        // The digest up front, or after the bytes in upload_done.
        if (in.ConsumeBool()) {
            r.insert(QStringLiteral("binary"), true);
            r.insert(QStringLiteral("digest_last"), true);
        } else {
            r.insert(QStringLiteral("sha256"),
                QString::fromLatin1(QCryptographicHash::hash(
                    in.ConsumeBool() ? blob : QByteArray("x"), QCryptographicHash::Sha256)
                                        .toHex()));
        }
    } else if (op == QLatin1String("download") && in.ConsumeBool()) {
        r.insert(QStringLiteral("binary"), true);
        r.insert(QStringLiteral("digest_last"), true);
    } else if (op == QLatin1String("upload_done")) {
        r.insert(QStringLiteral("sha256"),
            QString::fromLatin1(QCryptographicHash::hash(
                in.ConsumeBool() ? blobs.value(id) : QByteArray("x"), QCryptographicHash::Sha256)
                                    .toHex()));
    } else {
        const QJsonValue offset = number(in);
        const QByteArray blob = blobs.value(id);
        const int from = int(std::min<double>(std::max(offset.toDouble(), 0.0), blob.size()));
        const int length = in.ConsumeIntegralInRange<int>(0, 4096);
        r.insert(QStringLiteral("offset"), offset);
        r.insert(QStringLiteral("length"), in.ConsumeBool() ? QJsonValue(length) : number(in));
        r.insert(QStringLiteral("data"), QString::fromLatin1(blob.mid(from, length).toBase64()));
    }
    return r;
}

// One request of the structured run, sent in the JSON form or in one of the binary ones.
void send_structured(FuzzedDataProvider &in, HostFileService &service, QJsonObject request)
{
    const QString op = request.value(QStringLiteral("op")).toString();
    const QString id = request.value(QStringLiteral("transfer_id")).toString();
    const int form = in.ConsumeIntegralInRange<int>(0, 3);
    if (form == 0) {
        handle_checked(service, request);
        return;
    }
    if (op == QLatin1String("upload_chunk") && form == 3) {
        const std::string raw = in.ConsumeRandomLengthString(256);
        answer_checked(service,
            {crypto_protocol::MSG_FILE_DATA, QByteArray(raw.data(), int(raw.size()))}, op,
            QString());
        return;
    }
    if (op == QLatin1String("upload_chunk") && file_transfer::is_valid_transfer_id(id)) {
        const QJsonValue offset = request.value(QStringLiteral("offset"));
        const qint64 at = offset.toDouble() >= 0 && offset.toDouble() < 9e18
            ? qint64(offset.toDouble())
            : in.ConsumeIntegral<qint64>();
        answer_checked(service,
            chunk_message(id, std::max<qint64>(at, 0),
                QByteArray::fromBase64(
                    request.value(QStringLiteral("data")).toString().toLatin1())),
            op, id);
        return;
    }
    request.insert(QStringLiteral("binary"), true);
    answer_checked(service,
        {crypto_protocol::MSG_FILE_REQ, QJsonDocument(request).toJson(QJsonDocument::Compact)}, op,
        id);
}

void structured(const QByteArray &data, HostFileService &service)
{
    FuzzedDataProvider in(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
    QHash<QString, QByteArray> blobs;
    for (int i = 0; i < MAX_REQUESTS && in.remaining_bytes() > 0; ++i) {
        const QJsonObject request = structured_request(in, blobs);
        send_structured(in, service, request);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size < 1 || !base().isValid())
        return 0;
    const QByteArray data(reinterpret_cast<const char *>(bytes) + 1, int(size - 1));
    QDir(root_path()).removeRecursively();
    {
        const FileRootPolicy policy(root_path());
        HostFileService service(policy);
        if (bytes[0] % 2 == 0)
            json_lines(data, service);
        else
            structured(data, service);
    }
    check_nothing_beside_root();
    return 0;
}
