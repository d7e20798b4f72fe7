// The host's answers to file requests: listings, new folders, and chunked transfers that are
// verified before they land and never leave the transfer root.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "components/network_engine/host_file_service.h"

using namespace network_engine;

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

QByteArray read_all(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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
