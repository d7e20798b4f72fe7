// The host's answers to file requests: listings, new folders, and chunked transfers that are
// verified before they land and never leave the transfer root.
#include <limits>
#include <optional>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "components/network_engine/file_audit_trail.h"
#include "components/network_engine/host_file_service.h"

using namespace network_engine;
using crypto_protocol::MSG_FILE_DATA;
using crypto_protocol::MSG_FILE_REQ;
using crypto_protocol::MSG_FILE_RESP;
using crypto_protocol::Packet;

namespace {

QJsonObject req(std::initializer_list<QPair<QString, QJsonValue>> kv)
{
    QJsonObject o;
    for (const auto &p : kv)
        o.insert(p.first, p.second);
    return o;
}

QString sha_hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

int mode_of(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QByteArray read_all(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A binary chunk as the operator sends it: the header, then the bytes.
Packet data_message(const QString &id, qint64 offset, const QByteArray &bytes)
{
    QByteArray payload = file_transfer::make_file_chunk(id, offset, bytes.size());
    payload.replace(file_transfer::file_chunk_header_size(id), bytes.size(), bytes);
    return {MSG_FILE_DATA, payload};
}

Packet json_message(const QJsonObject &request)
{
    return {MSG_FILE_REQ, QJsonDocument(request).toJson(QJsonDocument::Compact)};
}

// The JSON of an answer that must be MSG_FILE_RESP.
QJsonObject json_of(const Packet &answer)
{
    EXPECT_EQ(answer.type, MSG_FILE_RESP);
    return QJsonDocument::fromJson(answer.payload).object();
}

class HostFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = QDir(tmp.path()).canonicalPath() + QStringLiteral("/root");
        policy = std::make_unique<FileRootPolicy>(root);
        service = std::make_unique<HostFileService>(*policy);
    }

    // Uploads data in chunks of chunk bytes; returns the last reply.
    QJsonObject upload(const QString &id, const QString &name, const QByteArray &data, int chunk,
        const QString &sha = QString())
    {
        QJsonObject r = service->handle(
            req({{"op", "upload"}, {"transfer_id", id}, {"name", name}, {"folder", ""},
                {"size", double(data.size())}, {"sha256", sha.isEmpty() ? sha_hex(data) : sha}}));
        for (qint64 off = 0; r.value("ok").toBool() && off < data.size(); off += chunk) {
            r = service->handle(
                req({{"op", "upload_chunk"}, {"transfer_id", id}, {"offset", double(off)},
                    {"data", QString::fromLatin1(data.mid(int(off), chunk).toBase64())}}));
        }
        return r;
    }

    QTemporaryDir tmp;
    QString root;
    std::unique_ptr<FileRootPolicy> policy;
    std::unique_ptr<HostFileService> service;
};

} // namespace

TEST_F(HostFiles, UploadIsVerifiedAndNeverReplacesAFile)
{
    QByteArray data;
    for (int i = 0; i < 300000; ++i)
        data.append(char(i * 7));
    QJsonObject r = upload(QStringLiteral("t1"), QStringLiteral("rapor.pdf"), data, 65536);
    ASSERT_TRUE(r.value("ok").toBool()) << r.value("error").toString().toStdString();
    EXPECT_TRUE(r.value("done").toBool());
    EXPECT_EQ(r.value("op").toString(), QStringLiteral("upload_chunk"));
    EXPECT_EQ(r.value("transfer_id").toString(), QStringLiteral("t1"));
    EXPECT_EQ(read_all(root + QStringLiteral("/rapor.pdf")), data);

    r = upload(QStringLiteral("t2"), QStringLiteral("rapor.pdf"), QByteArray("ikinci"), 4);
    EXPECT_EQ(r.value("path").toString(), root + QStringLiteral("/rapor (1).pdf"));
    EXPECT_EQ(read_all(root + QStringLiteral("/rapor.pdf")), data);

    r = upload(QStringLiteral("t3"), QStringLiteral("bos.txt"), QByteArray(), 4);
    EXPECT_TRUE(r.value("done").toBool());
    EXPECT_EQ(r.value("op").toString(), QStringLiteral("upload")) << "the reply repeats its op";
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/bos.txt")));
}

TEST_F(HostFiles, BadUploadsLeaveNothingBehind)
{
    QJsonObject r = upload(QStringLiteral("a"), QStringLiteral("x.bin"), QByteArray(1000, 'x'), 100,
        sha_hex("something else"));
    EXPECT_FALSE(r.value("ok").toBool());
    EXPECT_EQ(r.value("error").toString(),
        QStringLiteral("SHA-256 doğrulaması başarısız; dosya kaydedilmedi."));

    r = service->handle(req({{"op", "upload"}, {"transfer_id", "b"}, {"name", "y.bin"},
        {"folder", ""}, {"size", 10.0}, {"sha256", sha_hex(QByteArray(10, 'y'))}}));
    ASSERT_TRUE(r.value("ok").toBool());
    r = service->handle(req({{"op", "upload_chunk"}, {"transfer_id", "b"}, {"offset", 5.0},
        {"data", QString::fromLatin1(QByteArray(5, 'y').toBase64())}}));
    EXPECT_FALSE(r.value("ok").toBool()) << "a chunk out of order ends the upload";

    for (const char *name : {"../kacak.txt", "a/b.txt", "..", "", "c\\d.txt"}) {
        r = service->handle(req({{"op", "upload"}, {"transfer_id", "c"}, {"name", name},
            {"folder", ""}, {"size", 1.0}, {"sha256", sha_hex("z")}}));
        EXPECT_FALSE(r.value("ok").toBool()) << name;
    }
    r = service->handle(req({{"op", "upload"}, {"transfer_id", "d"}, {"name", "k.txt"},
        {"folder", "../"}, {"size", 1.0}, {"sha256", sha_hex("z")}}));
    EXPECT_FALSE(r.value("ok").toBool());

    EXPECT_TRUE(
        QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("root")});
}

TEST_F(HostFiles, DownloadInChunksAndOnlyInsideTheRoot)
{
    QByteArray data(1200000, 'q');
    data[5] = 'x';
    QFile f(root + QStringLiteral("/büyük.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    QJsonObject r =
        service->handle(req({{"op", "download"}, {"transfer_id", "d1"}, {"path", "büyük.bin"}}));
    ASSERT_TRUE(r.value("ok").toBool());
    EXPECT_EQ(r.value("sha256").toString(), sha_hex(data));
    EXPECT_EQ(qint64(r.value("size").toDouble()), data.size());
    QByteArray got;
    bool eof = false;
    while (!eof) {
        r = service->handle(req({{"op", "download_chunk"}, {"transfer_id", "d1"},
            {"offset", double(got.size())}, {"length", 1 << 30}}));
        ASSERT_TRUE(r.value("ok").toBool());
        const QByteArray part = QByteArray::fromBase64(r.value("data").toString().toLatin1());
        ASSERT_LE(part.size(), HostFileService::MAX_CHUNK_BYTES);
        got += part;
        eof = r.value("eof").toBool();
    }
    EXPECT_EQ(got, data);

    QFile secret(tmp.path() + QStringLiteral("/secret"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    for (const char *path : {"../secret", "/etc/passwd", "yok.txt"}) {
        r = service->handle(req({{"op", "download"}, {"transfer_id", "d2"}, {"path", path}}));
        EXPECT_FALSE(r.value("ok").toBool()) << path;
    }
}

TEST_F(HostFiles, MkdirAndUnknownOps)
{
    QJsonObject r = service->handle(req({{"op", "mkdir"}, {"path", "./Yeni Klasör"}}));
    EXPECT_TRUE(r.value("ok").toBool());
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/Yeni Klasör")).isDir());
    r = service->handle(req({{"op", "mkdir"}, {"path", "./Yeni Klasör"}}));
    EXPECT_FALSE(r.value("ok").toBool());
    r = service->handle(req({{"op", "mkdir"}, {"path", "../dışarı"}}));
    EXPECT_FALSE(r.value("ok").toBool());
    EXPECT_EQ(r.value("op").toString(), QStringLiteral("mkdir"));
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("/dışarı")));
    r = service->handle(req({{"op", "delete"}, {"path", "Yeni Klasör"}}));
    EXPECT_FALSE(r.value("ok").toBool());
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/Yeni Klasör")).isDir());
    r = service->handle(req({{"op", "list"}, {"path", "../"}}));
    EXPECT_FALSE(r.value("ok").toBool());
}

TEST_F(HostFiles, AFolderTooLargeForOneListingIsListedInPartAndSaysSo)
{
    // Names of 200 characters: some 12,000 of them are more than one record may carry.
    const QString name = QStringLiteral("n").repeated(190);
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("buyuk")));
    for (int i = 0; i < 12000; ++i) {
        QFile f(root + QStringLiteral("/buyuk/") + name + QString::number(100000 + i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QJsonObject big = service->handle(req({{"op", "list"}, {"path", "buyuk"}}));
    EXPECT_TRUE(big.value("ok").toBool());
    EXPECT_TRUE(big.value("truncated").toBool());
    const int listed = big.value("entries").toArray().size();
    EXPECT_GT(listed, 1000);
    EXPECT_LT(listed, 12000);
    EXPECT_LE(QJsonDocument(big).toJson(QJsonDocument::Compact).size(),
        crypto_protocol::max_json_record_bytes(MSG_FILE_RESP));
    const QJsonObject small = service->handle(req({{"op", "list"}, {"path", ""}}));
    EXPECT_EQ(small.value("entries").toArray().size(), 1);
    EXPECT_FALSE(small.contains("truncated"));
}

TEST_F(HostFiles, HostileTransferIdsAreRefusedAndNothingLeavesTheRoot)
{
    // With a folder named ".n." in the root, an id spliced into the temporary name used to
    // walk out of the root: root/.n./../../x.part.
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral(".n.")));
    const QString victim = tmp.path() + QStringLiteral("/x.part");
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("önceki içerik");
    v.close();
    const auto outside = [this] {
        return QDir(tmp.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    };
    const QStringList before = outside();

    const QVector<QJsonValue> hostile = {QStringLiteral("/../../x"), QStringLiteral(".."),
        QStringLiteral("a/b"), QString(), QString(65, QLatin1Char('a')),
        QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("çalışma"),
        QStringLiteral("a\\b"), QStringLiteral("a b"), QStringLiteral("x.part"), 7.0, QJsonValue()};
    const QString refused =
        QStringLiteral("Geçersiz aktarım kimliği: 1-64 karakter, yalnızca A-Z, a-z, 0-9, \"_\" ve "
                       "\"-\".");
    for (const QJsonValue &id : hostile) {
        const std::string shown =
            QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact).toStdString();
        QJsonObject r = service->handle(req({{"op", "upload"}, {"transfer_id", id}, {"name", "n"},
            {"folder", ""}, {"size", 1.0}, {"sha256", sha_hex("z")}}));
        EXPECT_FALSE(r.value("ok").toBool()) << shown;
        EXPECT_EQ(r.value("error").toString(), refused) << shown;
        r = service->handle(req({{"op", "upload_chunk"}, {"transfer_id", id}, {"offset", 0.0},
            {"data", QString::fromLatin1(QByteArray("z").toBase64())}}));
        EXPECT_FALSE(r.value("ok").toBool()) << shown;
        r = service->handle(req({{"op", "download"}, {"transfer_id", id}, {"path", ".n."}}));
        EXPECT_EQ(r.value("error").toString(), refused) << shown;
    }
    EXPECT_EQ(outside(), before);
    EXPECT_EQ(read_all(victim), QByteArray("önceki içerik"));
    EXPECT_TRUE(QDir(root + QStringLiteral("/.n."))
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());

    for (const QString &id : {QString(64, QLatin1Char('z')), QStringLiteral("A-z_09"),
             QStringLiteral("-"), QStringLiteral("..").replace(QLatin1Char('.'), '_')}) {
        const QJsonObject r = upload(id, id + QStringLiteral(".txt"), id.toUtf8(), 8);
        EXPECT_TRUE(r.value("done").toBool()) << id.toStdString();
        EXPECT_EQ(read_all(root + QLatin1Char('/') + id + QStringLiteral(".txt")), id.toUtf8());
    }
    EXPECT_EQ(outside(), before);
}

TEST_F(HostFiles, NumbersOutsideTheirRangeAreRefused)
{
    // JSON numbers are doubles: none of these may reach an integer cast unchecked.
    const QVector<QJsonValue> bad = {-9223372036854775808.0, 9223372036854775808.0, 1e300, -1e300,
        0.5, 1.5, -1.0, QStringLiteral("1"), QJsonValue(true), QJsonValue()};
    for (const QJsonValue &n : bad) {
        const std::string shown =
            QJsonDocument(QJsonArray{n}).toJson(QJsonDocument::Compact).toStdString();
        QJsonObject r = service->handle(req({{"op", "upload"}, {"transfer_id", "s"},
            {"name", "s.bin"}, {"folder", ""}, {"size", n}, {"sha256", sha_hex("zz")}}));
        EXPECT_EQ(r.value("error").toString(), QStringLiteral("Geçersiz yükleme isteği.")) << shown;

        r = service->handle(req({{"op", "upload"}, {"transfer_id", "o"}, {"name", "o.bin"},
            {"folder", ""}, {"size", 2.0}, {"sha256", sha_hex("zz")}}));
        ASSERT_TRUE(r.value("ok").toBool());
        r = service->handle(req({{"op", "upload_chunk"}, {"transfer_id", "o"}, {"offset", n},
            {"data", QString::fromLatin1(QByteArray("z").toBase64())}}));
        EXPECT_EQ(r.value("error").toString(),
            QStringLiteral("Aktarım sırası bozuldu; dosya kaydedilmedi."))
            << shown;
    }
    EXPECT_TRUE(
        QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        << "every refused upload removed its temporary file";

    QFile f(root + QStringLiteral("/d.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(100, 'd'));
    f.close();
    const QVector<QJsonValue> bad_offsets = bad + QVector<QJsonValue>{QJsonValue::Undefined};
    const QVector<QJsonValue> bad_lengths = bad + QVector<QJsonValue>{0.0};
    for (const char *key : {"offset", "length"}) {
        for (const QJsonValue &n : key == QLatin1String("offset") ? bad_offsets : bad_lengths) {
            const std::string shown =
                key + QJsonDocument(QJsonArray{n}).toJson(QJsonDocument::Compact).toStdString();
            QJsonObject r =
                service->handle(req({{"op", "download"}, {"transfer_id", "g"}, {"path", "d.bin"}}));
            ASSERT_TRUE(r.value("ok").toBool());
            QJsonObject chunk = req({{"op", "download_chunk"}, {"transfer_id", "g"},
                {"offset", 0.0}, {"length", 10.0}});
            chunk.insert(QLatin1String(key), n); // Undefined removes the key
            r = service->handle(chunk);
            EXPECT_EQ(r.value("error").toString(), QStringLiteral("Geçersiz indirme konumu."))
                << shown;
        }
    }
    QJsonObject r =
        service->handle(req({{"op", "download"}, {"transfer_id", "g"}, {"path", "d.bin"}}));
    r = service->handle(req({{"op", "download_chunk"}, {"transfer_id", "g"}, {"offset", 101.0}}));
    EXPECT_FALSE(r.value("ok").toBool()) << "an offset past the end";
}

TEST_F(HostFiles, UploadsAreOwnerOnlyAndNamedByTheService)
{
    const mode_t old_mask = ::umask(022);
    QJsonObject r = service->handle(req({{"op", "upload"}, {"transfer_id", "gizli"},
        {"name", "gizli.txt"}, {"folder", ""}, {"size", 4.0}, {"sha256", sha_hex("abcd")}}));
    ASSERT_TRUE(r.value("ok").toBool());
    const QFileInfoList partial =
        QDir(root).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    ASSERT_EQ(partial.size(), 1);
    EXPECT_FALSE(partial[0].fileName().contains(QLatin1String("gizli")))
        << "neither the peer's id nor its name goes into the temporary name";
    EXPECT_EQ(mode_of(partial[0].filePath()), 0600);
    r = service->handle(req({{"op", "upload_chunk"}, {"transfer_id", "gizli"}, {"offset", 0.0},
        {"data", QString::fromLatin1(QByteArray("abcd").toBase64())}}));
    ASSERT_TRUE(r.value("done").toBool());
    EXPECT_EQ(mode_of(root + QStringLiteral("/gizli.txt")), 0600);
    EXPECT_EQ(mode_of(root), 0700);
    ::umask(old_mask);
}

TEST_F(HostFiles, BinaryChunksBothWaysWhenAsked)
{
    QByteArray data;
    for (int i = 0; i < 700000; ++i)
        data.append(char(i * 11 + (i >> 10)));
    QJsonObject start = req({{"op", "upload"}, {"transfer_id", "b1"}, {"name", "ham.bin"},
        {"folder", ""}, {"size", double(data.size())}, {"sha256", sha_hex(data)}});
    EXPECT_FALSE(service->handle(start).contains("binary")) << "offered only when asked";
    start.insert("transfer_id", "b2");
    start.insert("binary", true);
    QJsonObject r = json_of(service->answer(json_message(start)));
    ASSERT_TRUE(r.value("ok").toBool());
    EXPECT_TRUE(r.value("binary").toBool());
    constexpr int CHUNK = 256 * 1024;
    for (int off = 0; off < data.size(); off += CHUNK) {
        r = json_of(service->answer(data_message("b2", off, data.mid(off, CHUNK))));
        ASSERT_TRUE(r.value("ok").toBool()) << r.value("error").toString().toStdString();
        EXPECT_EQ(r.value("op").toString(), QStringLiteral("upload_chunk"));
        EXPECT_EQ(r.value("transfer_id").toString(), QStringLiteral("b2"));
        EXPECT_EQ(qint64(r.value("received").toDouble()), std::min(off + CHUNK, data.size()));
    }
    EXPECT_TRUE(r.value("done").toBool());
    EXPECT_EQ(read_all(root + QStringLiteral("/ham.bin")), data);

    r = json_of(service->answer(json_message(
        req({{"op", "download"}, {"transfer_id", "d1"}, {"path", "ham.bin"}, {"binary", true}}))));
    ASSERT_TRUE(r.value("ok").toBool());
    EXPECT_TRUE(r.value("binary").toBool());
    QByteArray got;
    while (got.size() < data.size()) {
        // Every other chunk asked for in the older form: both answer the same download.
        const bool binary = (got.size() / CHUNK) % 2 == 0;
        QJsonObject ask = req({{"op", "download_chunk"}, {"transfer_id", "d1"},
            {"offset", double(got.size())}, {"length", CHUNK}});
        if (binary)
            ask.insert("binary", true);
        const Packet answer = service->answer(json_message(ask));
        if (!binary) {
            got += QByteArray::fromBase64(json_of(answer).value("data").toString().toLatin1());
            continue;
        }
        ASSERT_EQ(answer.type, MSG_FILE_DATA);
        const std::optional<file_transfer::FileChunk> chunk =
            file_transfer::read_file_chunk(answer.payload);
        ASSERT_TRUE(chunk);
        EXPECT_EQ(chunk->transfer_id, QStringLiteral("d1"));
        EXPECT_EQ(chunk->offset, got.size());
        EXPECT_EQ(chunk->size(), std::min(CHUNK, data.size() - got.size()));
        got += chunk->data();
    }
    EXPECT_EQ(got, data);
    r = json_of(service->answer(json_message(req({{"op", "download_chunk"}, {"transfer_id", "d1"},
        {"offset", 0.0}, {"length", CHUNK}, {"binary", true}}))));
    EXPECT_EQ(r.value("error").toString(), QStringLiteral("Bilinmeyen aktarım."))
        << "the last chunk closed the download";
}

TEST_F(HostFiles, HostileBinaryChunksEndTheUploadAndLeaveNothing)
{
    const QByteArray data(1000, 'h');
    const qint64 last = std::numeric_limits<qint64>::max();
    const struct
    {
        const char *what;
        Packet message;
        const char *error;
    } cases[] = {
        {"malformed header", {MSG_FILE_DATA, QByteArray(3, '\x02')}, "Geçersiz dosya parçası."},
        {"another transfer", data_message("baska", 0, data.left(10)), "Bilinmeyen aktarım."},
        {"out of order", data_message("u", 10, data.left(10)),
            "Aktarım sırası bozuldu; dosya kaydedilmedi."},
        {"beyond the size", data_message("u", 0, QByteArray(1001, 'h')),
            "Aktarım sırası bozuldu; dosya kaydedilmedi."},
        {"offset at 2^63 - 1", data_message("u", last, data.left(10)),
            "Aktarım sırası bozuldu; dosya kaydedilmedi."},
        {"larger than a chunk may be", data_message("u", 0, QByteArray(600 * 1024, 'h')),
            "Aktarım sırası bozuldu; dosya kaydedilmedi."},
    };
    for (const auto &c : cases) {
        QJsonObject r = service->handle(
            req({{"op", "upload"}, {"transfer_id", "u"}, {"name", "h.bin"}, {"folder", ""},
                {"size", double(data.size())}, {"sha256", sha_hex(data)}, {"binary", true}}));
        ASSERT_TRUE(r.value("ok").toBool()) << c.what;
        r = json_of(service->answer(c.message));
        EXPECT_FALSE(r.value("ok").toBool()) << c.what;
        EXPECT_EQ(r.value("op").toString(), QStringLiteral("upload_chunk")) << c.what;
        EXPECT_EQ(r.value("error").toString(), QString::fromUtf8(c.error)) << c.what;
        // The upload is over either way, or removed here when the chunk named another one.
        service->answer(data_message("u", 0, QByteArray(1001, 'x')));
        EXPECT_TRUE(
            QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
            << c.what;
    }
}

// Raw chunks may carry their digest after them: the file is kept only once upload_done brings
// the right one, after every byte; any other ending keeps nothing.
TEST_F(HostFiles, DigestAfterTheBytesIsCheckedBeforeTheFileIsKept)
{
    QByteArray data;
    for (int i = 0; i < 200000; ++i)
        data.append(char(i * 11));
    const struct
    {
        const char *what;
        QByteArray sent; // the bytes that go before upload_done
        QString sha256;
        const char *error; // nullptr: kept
    } cases[] = {
        {"right digest", data, sha_hex(data), nullptr},
        {"wrong digest", data, sha_hex("baska"),
            "SHA-256 doğrulaması başarısız; dosya kaydedilmedi."},
        {"no digest", data, QString(), "Aktarım sırası bozuldu; dosya kaydedilmedi."},
        {"done before the last byte", data.left(100000), sha_hex(data),
            "Aktarım sırası bozuldu; dosya kaydedilmedi."},
        {"empty file", QByteArray(), sha_hex(QByteArray()), nullptr},
    };
    for (const auto &c : cases) {
        const qint64 size = QByteArrayLiteral("empty file") == c.what ? 0 : data.size();
        QJsonObject r =
            service->handle(req({{"op", "upload"}, {"transfer_id", "s"}, {"name", "son.bin"},
                {"folder", ""}, {"size", double(size)}, {"binary", true}, {"digest_last", true}}));
        ASSERT_TRUE(r.value("ok").toBool()) << c.what;
        EXPECT_TRUE(r.value("digest_last").toBool()) << c.what;
        for (int off = 0; off < c.sent.size(); off += 65536) {
            r = json_of(service->answer(data_message("s", off, c.sent.mid(off, 65536))));
            ASSERT_TRUE(r.value("ok").toBool()) << c.what;
            EXPECT_FALSE(r.value("done").toBool()) << "nothing is kept before the digest";
        }
        EXPECT_TRUE(QDir(root).entryList(QDir::Files).isEmpty()) << c.what;
        r = service->handle(
            req({{"op", "upload_done"}, {"transfer_id", "s"}, {"sha256", c.sha256}}));
        EXPECT_EQ(r.value("op").toString(), QStringLiteral("upload_done")) << c.what;
        const QStringList left =
            QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (!c.error) {
            ASSERT_TRUE(r.value("done").toBool()) << c.what;
            EXPECT_EQ(read_all(r.value("path").toString()), c.sent) << c.what;
            QFile::remove(r.value("path").toString());
        } else {
            EXPECT_FALSE(r.value("ok").toBool()) << c.what;
            EXPECT_EQ(r.value("error").toString(), QString::fromUtf8(c.error)) << c.what;
            EXPECT_TRUE(left.isEmpty()) << c.what;
        }
    }
    // Without raw chunks, or with a digest up front, the digest is still asked for up front.
    QJsonObject r = service->handle(req({{"op", "upload"}, {"transfer_id", "j"}, {"name", "j.bin"},
        {"folder", ""}, {"size", 3.0}, {"digest_last", true}}));
    EXPECT_FALSE(r.value("ok").toBool());
    r = service->handle(
        req({{"op", "upload_done"}, {"transfer_id", "yok"}, {"sha256", sha_hex(data)}}));
    EXPECT_EQ(r.value("error").toString(), QStringLiteral("Bilinmeyen aktarım."));
}

// A download may take its digest after the raw chunks: the host hashes them as they go, in
// order, and says the digest only once the last one went.
TEST_F(HostFiles, DownloadDigestComesAfterTheChunks)
{
    QByteArray data;
    for (int i = 0; i < 300000; ++i)
        data.append(char(i * 5));
    QFile f(root + QStringLiteral("/son.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    const auto open = [&](const char *id) {
        return service->handle(req({{"op", "download"}, {"transfer_id", id}, {"path", "son.bin"},
            {"binary", true}, {"digest_last", true}}));
    };
    const auto chunk = [&](const char *id, qint64 offset) {
        return service->answer(json_message(req({{"op", "download_chunk"}, {"transfer_id", id},
            {"offset", double(offset)}, {"length", 131072}, {"binary", true}})));
    };
    const auto done = [&](const char *id) {
        return service->handle(req({{"op", "download_done"}, {"transfer_id", id}}));
    };
    QJsonObject r = open("d");
    ASSERT_TRUE(r.value("digest_last").toBool());
    EXPECT_FALSE(r.contains("sha256"));
    QByteArray got;
    while (got.size() < data.size()) {
        const Packet p = chunk("d", got.size());
        ASSERT_EQ(p.type, MSG_FILE_DATA);
        got += file_transfer::read_file_chunk(p.payload)->data();
    }
    EXPECT_EQ(got, data);
    r = done("d");
    EXPECT_EQ(r.value("sha256").toString(), sha_hex(data));
    EXPECT_EQ(done("d").value("error").toString(), QStringLiteral("Bilinmeyen aktarım."));

    // Out of order, or the digest asked for before the last chunk: the download ends.
    ASSERT_TRUE(open("e").value("ok").toBool());
    EXPECT_EQ(json_of(chunk("e", 131072)).value("error").toString(),
        QStringLiteral("Geçersiz indirme konumu."));
    ASSERT_TRUE(open("f").value("ok").toBool());
    ASSERT_EQ(chunk("f", 0).type, MSG_FILE_DATA);
    r = done("f");
    EXPECT_FALSE(r.value("ok").toBool());
    EXPECT_FALSE(r.contains("sha256"));
    // Without raw chunks the digest still comes up front.
    r = service->handle(req(
        {{"op", "download"}, {"transfer_id", "g"}, {"path", "son.bin"}, {"digest_last", true}}));
    EXPECT_EQ(r.value("sha256").toString(), sha_hex(data));
}

TEST_F(HostFiles, SessionWithoutFileRightsRefusesBothForms)
{
    const Packet json = HostFileService::refusal(
        json_message(req({{"op", "download"}, {"transfer_id", "x1"}})), QStringLiteral("Yok."));
    QJsonObject r = json_of(json);
    EXPECT_EQ(r.value("op").toString(), QStringLiteral("download"));
    EXPECT_EQ(r.value("transfer_id").toString(), QStringLiteral("x1"));
    EXPECT_FALSE(r.value("ok").toBool());
    r = json_of(HostFileService::refusal(data_message("x2", 0, "abc"), QStringLiteral("Yok.")));
    EXPECT_EQ(r.value("op").toString(), QStringLiteral("upload_chunk"));
    EXPECT_EQ(r.value("transfer_id").toString(), QStringLiteral("x2"));
    EXPECT_EQ(r.value("error").toString(), QStringLiteral("Yok."));
}

// What the host's log keeps of the file work: one record for each file that went in or out
// whole, each new folder and each refusal, with the operator's ID; peer text stays inside its
// field.
TEST_F(HostFiles, FileWorkIsRecordedOncePerFileFolderAndRefusal)
{
    AuditLogger audit(tmp.filePath(QStringLiteral("log")));
    auto trail = std::make_unique<FileAuditTrail>(audit, QStringLiteral("129453341"));
    service = std::make_unique<HostFileService>(*policy, trail.get());
    const QByteArray data(700000, 'v');
    const QString sha = sha_hex(data);
    for (const char *name : {"/kaynak.bin", "/kaynak2.bin"}) {
        QFile f(root + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    // In with the digest up front, and raw with the digest after the bytes.
    ASSERT_TRUE(
        upload(QStringLiteral("u1"), QStringLiteral("a.bin"), data, 262144).value("done").toBool());
    ASSERT_TRUE(service
                    ->handle(req({{"op", "upload"}, {"transfer_id", "u2"}, {"name", "b.bin"},
                        {"folder", ""}, {"size", double(data.size())}, {"binary", true},
                        {"digest_last", true}}))
                    .value("ok")
                    .toBool());
    for (int off = 0; off < data.size(); off += 262144)
        service->answer(data_message("u2", off, data.mid(off, 262144)));
    ASSERT_TRUE(
        service->handle(req({{"op", "upload_done"}, {"transfer_id", "u2"}, {"sha256", sha}}))
            .value("done")
            .toBool());
    // Out in JSON chunks, raw with the digest after them, and an empty file with no chunk.
    ASSERT_TRUE(
        service->handle(req({{"op", "download"}, {"transfer_id", "d1"}, {"path", "kaynak.bin"}}))
            .value("ok")
            .toBool());
    for (int off = 0; off < data.size(); off += HostFileService::MAX_CHUNK_BYTES)
        service->handle(
            req({{"op", "download_chunk"}, {"transfer_id", "d1"}, {"offset", double(off)}}));
    service->handle(req({{"op", "download"}, {"transfer_id", "d2"}, {"path", "kaynak2.bin"},
        {"binary", true}, {"digest_last", true}}));
    for (int off = 0; off < data.size(); off += HostFileService::MAX_CHUNK_BYTES)
        service->answer(json_message(req({{"op", "download_chunk"}, {"transfer_id", "d2"},
            {"offset", double(off)}, {"binary", true}})));
    ASSERT_TRUE(service->handle(req({{"op", "download_done"}, {"transfer_id", "d2"}}))
                    .value("ok")
                    .toBool());
    QFile(root + QStringLiteral("/boş.txt")).open(QIODevice::WriteOnly);
    service->handle(req({{"op", "download"}, {"transfer_id", "d3"}, {"path", "boş.txt"}}));
    ASSERT_TRUE(service->handle(req({{"op", "mkdir"}, {"path", "Yeni"}})).value("ok").toBool());
    // A listing that started is no record; one outside the root, and a path made to look like
    // a second record, are refusals.
    service->handle(req({{"op", "list"}, {"path", ""}}));
    service->handle(req({{"op", "list"}, {"path", "../"}}));
    service->handle(req({{"op", "mkdir"}, {"path", "../x | SECURITY | sahte\nkayıt"}}));

    QStringList got;
    const QVector<QJsonObject> records = audit.read_recent(50);
    for (auto it = records.crbegin(); it != records.crend(); ++it)
        got << it->value("kind").toString() + QLatin1Char('|') + it->value("title").toString()
                + QLatin1Char('|') + it->value("detail").toString();
    const QString who = QStringLiteral("Cihaz=129453341 | ");
    const QString size_sha = QStringLiteral(" | Boyut=700000 | SHA-256=") + sha;
    const QString empty_sha = sha_hex(QByteArray());
    const QStringList want{
        "SECURITY|Uzaktan dosya yüklendi|" + who + "Dosya=" + root + "/a.bin" + size_sha,
        "SECURITY|Uzaktan dosya yüklendi|" + who + "Dosya=" + root + "/b.bin" + size_sha,
        "SECURITY|Uzaktan dosya indirildi|" + who + "Dosya=" + root + "/kaynak.bin" + size_sha,
        "SECURITY|Uzaktan dosya indirildi|" + who + "Dosya=" + root + "/kaynak2.bin" + size_sha,
        "SECURITY|Uzaktan dosya indirildi|" + who + "Dosya=" + root
            + "/boş.txt | Boyut=0 | SHA-256=" + empty_sha,
        "SECURITY|Uzaktan klasör oluşturuldu|" + who + "Klasör=" + root + "/Yeni",
        "SECURITY|Uzaktan dosya isteği reddedildi|" + who
            + "İşlem=list | Yol=../ | Neden=Bu yol aktarım klasörünün dışında; erişim "
              "reddedildi.",
        "SECURITY|Uzaktan dosya isteği reddedildi|" + who
            + "İşlem=mkdir | Yol=../x \\| SECURITY \\| sahte\\nkayıt | Neden=Bu yol aktarım "
              "klasörünün dışında; erişim reddedildi."};
    EXPECT_EQ(
        got.join(QLatin1Char('\n')).toStdString(), want.join(QLatin1Char('\n')).toStdString());
}

TEST_F(HostFiles, RefusalsPastTheBudgetAreCountedInOneRecord)
{
    AuditLogger audit(tmp.filePath(QStringLiteral("log")));
    auto trail = std::make_unique<FileAuditTrail>(audit, QStringLiteral("129453341"));
    service = std::make_unique<HostFileService>(*policy, trail.get());
    const int asked = FileAuditTrail::MAX_REFUSAL_RECORDS + 7;
    for (int i = 0; i < asked; ++i)
        service->handle(req({{"op", "list"}, {"path", QStringLiteral("../%1").arg(i)}}));
    EXPECT_EQ(audit.read_recent(100).size(), FileAuditTrail::MAX_REFUSAL_RECORDS);
    service.reset();
    trail.reset();
    const QVector<QJsonObject> records = audit.read_recent(100);
    ASSERT_EQ(records.size(), FileAuditTrail::MAX_REFUSAL_RECORDS + 1);
    EXPECT_EQ(records.first().value("title").toString(),
        QStringLiteral("Kaydı tutulmayan reddedilmiş dosya istekleri"));
    EXPECT_EQ(
        records.first().value("detail").toString(), QStringLiteral("Cihaz=129453341 | Sayı=7"));
}
