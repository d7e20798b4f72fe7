// Uploads and downloads against a real host server over a real channel: the bytes arrive whole
// and verified, names stay inside their folders, and a cancel ends the transfer.
#include <atomic>
#include <chrono>
#include <thread>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "components/crypto_protocol.h"
#include "components/file_transfer.h"
#include "components/network_engine.h"

using namespace crypto_protocol;
using namespace file_transfer;
using namespace network_engine;

namespace {

QByteArray pattern(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 131) ^ (i >> 9));
    return data;
}

QByteArray read_all(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write_file(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

class FileTransferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("HOME", home.path().toUtf8());
        host_id = std::make_unique<DeviceIdentity>(home.filePath(QStringLiteral("host")));
        host_id->set_unattended_password(QStringLiteral("kalici-parola-1"));
        host_id->set_listen_port(0);
        me = std::make_unique<DeviceIdentity>(home.filePath(QStringLiteral("me")));
        audit = std::make_unique<AuditLogger>(host_id->config_dir());
        server = std::make_unique<R17HostServer>(*host_id, QString(), *audit);
        server->set_bind_host(QStringLiteral("127.0.0.1"));
        port = server->start();
        channel = open_session();
        root = server->file_policy().root();
        QDir().mkpath(local.path());
    }

    // A file session of its own: run() ends the one it was given.
    ChannelPtr open_session() const
    {
        ConnectRequest r;
        r.identity = me.get();
        r.target_input = QStringLiteral("127.0.0.1:%1").arg(port);
        r.password = QStringLiteral("kalici-parola-1");
        r.requested_mode = QStringLiteral("file_only");
        r.trust_callback = [](const QString &, const QString &) {
            return true;
        };
        return connect_to_remote_device(r);
    }

    void TearDown() override
    {
        channel->close();
        if (pump.joinable())
            pump.join();
        server->stop();
    }

    // Plays the session's receive thread: every file reply and chunk goes to the running
    // transfer.
    QJsonObject run(AcknowledgedTransfer &t, std::function<void(const Packet &)> on_reply = {})
    {
        pump = std::thread([this, &t, on_reply] {
            try {
                for (;;) {
                    const Packet p = channel->recv_packet();
                    if (p.type == MSG_PING)
                        channel->send_packet(MSG_PONG, p.payload);
                    if (p.type != MSG_FILE_RESP && p.type != MSG_FILE_DATA)
                        continue;
                    if (on_reply)
                        on_reply(p);
                    if (p.type == MSG_FILE_DATA)
                        t.accept_data(p.payload);
                    else
                        t.accept_response(QJsonDocument::fromJson(p.payload).object());
                }
            } catch (const std::exception &) {
            }
        });
        const QJsonObject result = t.run();
        channel->close();
        pump.join();
        return result;
    }

    QTemporaryDir home;
    QTemporaryDir local;
    std::unique_ptr<DeviceIdentity> host_id;
    std::unique_ptr<DeviceIdentity> me;
    std::unique_ptr<AuditLogger> audit;
    std::unique_ptr<R17HostServer> server;
    int port = 0;
    ChannelPtr channel;
    QString root;
    std::thread pump;
};

} // namespace

TEST_F(FileTransferTest, UploadArrivesWholeInTheRemoteFolder)
{
    const QByteArray data = pattern(1000000);
    write_file(local.filePath(QStringLiteral("rapor.bin")), data);
    QDir(root).mkpath(QStringLiteral("gelen"));
    AcknowledgedUpload up(
        channel, local.filePath(QStringLiteral("rapor.bin")), root + QStringLiteral("/gelen"));
    EXPECT_EQ(up.operation(), QStringLiteral("upload"));
    EXPECT_TRUE(is_valid_transfer_id(up.transfer_id())) << up.transfer_id().toStdString();
    const QJsonObject result = run(up);
    ASSERT_TRUE(result.value(QStringLiteral("ok")).toBool())
        << result.value(QStringLiteral("error")).toString().toStdString();
    EXPECT_EQ(
        result.value(QStringLiteral("path")).toString(), root + QStringLiteral("/gelen/rapor.bin"));
    EXPECT_EQ(read_all(root + QStringLiteral("/gelen/rapor.bin")), data);
}

TEST_F(FileTransferTest, DownloadIsVerifiedAndNeverReplacesALocalFile)
{
    const QByteArray data = pattern(700000);
    write_file(root + QStringLiteral("/özet.pdf"), data);
    write_file(local.filePath(QStringLiteral("özet.pdf")), "eski");
    AcknowledgedDownload down(
        channel, root + QStringLiteral("/özet.pdf"), local.path(), QStringLiteral("özet.pdf"));
    const QJsonObject result = run(down);
    ASSERT_TRUE(result.value(QStringLiteral("ok")).toBool())
        << result.value(QStringLiteral("error")).toString().toStdString();
    EXPECT_EQ(result.value(QStringLiteral("path")).toString(),
        local.filePath(QStringLiteral("özet (1).pdf")));
    EXPECT_EQ(read_all(local.filePath(QStringLiteral("özet (1).pdf"))), data);
    EXPECT_EQ(read_all(local.filePath(QStringLiteral("özet.pdf"))), QByteArray("eski"));
    EXPECT_EQ(QFileInfo(local.filePath(QStringLiteral("özet (1).pdf"))).permissions()
            & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
        QFile::Permissions())
        << "written owner-only from the start";
}

TEST_F(FileTransferTest, NamesAndFoldersOutsideAreRefused)
{
    write_file(root + QStringLiteral("/a.txt"), "a");
    for (const char *name : {"../kacak.txt", "alt/b.txt", "..", ""}) {
        AcknowledgedDownload down(
            channel, root + QStringLiteral("/a.txt"), local.path(), QString::fromUtf8(name));
        const QJsonObject r = down.run(); // refused before anything is sent
        EXPECT_FALSE(r.value(QStringLiteral("ok")).toBool()) << name;
        EXPECT_EQ(r.value(QStringLiteral("op")).toString(), QStringLiteral("download"));
    }
    write_file(local.filePath(QStringLiteral("x.txt")), "x");
    AcknowledgedUpload up(
        channel, local.filePath(QStringLiteral("x.txt")), QStringLiteral("../../"));
    const QJsonObject r = run(up);
    EXPECT_FALSE(r.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(r.value(QStringLiteral("error")).toString(),
        QStringLiteral("Bu yol aktarım klasörünün dışında; erişim reddedildi."));
    EXPECT_EQ(QDir(local.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "no partial file left";
}

TEST_F(FileTransferTest, CancelEndsTheTransferAndKeepsNothing)
{
    write_file(root + QStringLiteral("/büyük.bin"), pattern(3000000));
    AcknowledgedDownload down(
        channel, root + QStringLiteral("/büyük.bin"), local.path(), QStringLiteral("büyük.bin"));
    std::atomic<int> chunks{0};
    const QJsonObject r = run(down, [&](const Packet &reply) {
        if (reply.type == MSG_FILE_DATA && ++chunks == 2)
            down.cancel();
    });
    EXPECT_FALSE(r.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(r.value(QStringLiteral("error")).toString(), QStringLiteral("Aktarım iptal edildi."));
    EXPECT_TRUE(QDir(local.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(FileTransferTest, RepliesOfOtherTransfersAreNotTaken)
{
    AcknowledgedUpload a(channel, QStringLiteral("/yok"), QString());
    QJsonObject foreign;
    foreign.insert(QStringLiteral("op"), QStringLiteral("upload"));
    foreign.insert(QStringLiteral("transfer_id"), QStringLiteral("baskasi"));
    EXPECT_FALSE(a.accept_response(foreign));
    foreign.insert(QStringLiteral("transfer_id"), a.transfer_id());
    EXPECT_TRUE(a.accept_response(foreign));
    QJsonObject list;
    list.insert(QStringLiteral("op"), QStringLiteral("list"));
    EXPECT_FALSE(a.accept_response(list));
}

// Chunks are read while earlier ones are still being sealed and sent: a file that shrinks under
// a running upload ends it with an error, and the host keeps neither the file nor its part.
TEST_F(FileTransferTest, AFileThatChangesWhileSentIsNotKept)
{
    const QString source = local.filePath(QStringLiteral("değişen.bin"));
    write_file(source, pattern(3 * CHUNKS_IN_FLIGHT * CHUNK_BYTES));
    AcknowledgedUpload up(channel, source, root);
    std::atomic<int> replies{0};
    const QJsonObject r = run(up, [&](const Packet &reply) {
        if (reply.type == MSG_FILE_RESP && ++replies == 2)
            QFile::resize(source, CHUNK_BYTES + 7);
    });
    EXPECT_FALSE(r.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(r.value(QStringLiteral("error")).toString(),
        QStringLiteral("Dosya okunurken değişti ya da okunamadı."));
    // The session is gone with the channel; its unfinished upload goes with it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!QDir(root).entryList(QDir::Files | QDir::Hidden).isEmpty()
        && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(QDir(root).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The host's owner sees in its log what each operator wrote to and read from the machine:
// one record per finished upload, download and new folder, naming the operator's device.
TEST_F(FileTransferTest, HostLogsEachUploadDownloadAndNewFolderOnce)
{
    const QByteArray data = pattern(900000);
    write_file(local.filePath(QStringLiteral("rapor.bin")), data);
    AcknowledgedUpload up(channel, local.filePath(QStringLiteral("rapor.bin")), root);
    ASSERT_TRUE(run(up).value(QStringLiteral("ok")).toBool());

    channel = open_session();
    QTemporaryDir back;
    AcknowledgedDownload down(
        channel, root + QStringLiteral("/rapor.bin"), back.path(), QStringLiteral("geri.bin"));
    ASSERT_TRUE(run(down).value(QStringLiteral("ok")).toBool());

    channel = open_session();
    channel->send_json(MSG_FILE_REQ,
        QJsonObject{{QStringLiteral("op"), QStringLiteral("mkdir")},
            {QStringLiteral("path"), QStringLiteral("Gelenler")}});
    for (Packet p = channel->recv_packet(); p.type != MSG_FILE_RESP; p = channel->recv_packet()) { }
    channel->close();

    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
    const QString who = QStringLiteral("Cihaz=") + me->device_id();
    const QStringList want{QStringLiteral("Uzaktan dosya yüklendi|") + who
            + QStringLiteral(" | Dosya=") + root
            + QStringLiteral("/rapor.bin | Boyut=900000 | SHA-256=") + sha,
        QStringLiteral("Uzaktan dosya indirildi|") + who + QStringLiteral(" | Dosya=") + root
            + QStringLiteral("/rapor.bin | Boyut=900000 | SHA-256=") + sha,
        QStringLiteral("Uzaktan klasör oluşturuldu|") + who + QStringLiteral(" | Klasör=") + root
            + QStringLiteral("/Gelenler")};
    // The host writes each record as it answers; the reply may be read before that.
    QStringList got;
    for (int tries = 0; tries < 300 && got.size() < want.size(); ++tries) {
        if (tries > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        got.clear();
        const QVector<QJsonObject> records = audit->read_recent(100);
        for (auto it = records.crbegin(); it != records.crend(); ++it) {
            if (it->value(QStringLiteral("title")).toString().startsWith(QStringLiteral("Uzaktan")))
                got << it->value(QStringLiteral("title")).toString() + QLatin1Char('|')
                        + it->value(QStringLiteral("detail")).toString();
        }
    }
    EXPECT_EQ(
        got.join(QLatin1Char('\n')).toStdString(), want.join(QLatin1Char('\n')).toStdString());
}
