// Fuzzes the host's file service with what a session may send. An even first byte feeds the
// rest as JSON lines, one request each; an odd one builds a run of well-formed requests from
// the bytes, so uploads and downloads get past their first checks. After every input nothing
// may exist beside the transfer root, and every reply names its op and carries ok.
#include <cstddef>
#include <cstdint>
#include <string>

#include <QCryptographicHash>
#include <QDir>
#include <QHash>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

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
    static const char *const OPS[] = {
        "list", "mkdir", "upload", "upload_chunk", "download", "download_chunk", "delete"};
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
        r.insert(QStringLiteral("sha256"),
            QString::fromLatin1(QCryptographicHash::hash(
                in.ConsumeBool() ? blob : QByteArray("x"), QCryptographicHash::Sha256)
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

void structured(const QByteArray &data, HostFileService &service)
{
    FuzzedDataProvider in(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
    QHash<QString, QByteArray> blobs;
    for (int i = 0; i < MAX_REQUESTS && in.remaining_bytes() > 0; ++i) {
        handle_checked(service, structured_request(in, blobs));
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
