// One whole session of the Windows build on 127.0.0.1: a real host server, and an operator on
// a thread of its own that logs in, receives a frame of the host's screen and sends a file of
// one chunk, which lands in the host's transfer root with the same bytes.
#include <string>
#include <thread>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "components/file_transfer.h"
#include "tests/components/network_engine/host_server_fixture.h"

namespace {

QByteArray read_all(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct OperatorRun
{
    bool logged_in = false;
    bool framed = false;
    QJsonObject upload;
    std::string failure;
};

/// Waits for the first frame, answering keep-alives; false when the session ends first.
bool first_frame(const ChannelPtr &ch)
{
    for (int i = 0; i < 2000; ++i) {
        const Packet p = ch->recv_packet();
        if (p.type == MSG_PING)
            ch->send_packet(MSG_PONG, p.payload);
        if (p.type == MSG_VIDEO_FRAME && p.payload.startsWith("QVF1"))
            return true;
        if (p.type == MSG_DISCONNECT)
            return false;
    }
    return false;
}

/// Uploads one file, with the replies read on a second thread as the session's worker does.
QJsonObject upload(const ChannelPtr &ch, const QString &source, const QString &folder)
{
    file_transfer::AcknowledgedUpload up(ch, source, folder);
    std::thread pump([&] {
        try {
            for (;;) {
                const Packet p = ch->recv_packet();
                if (p.type == MSG_PING)
                    ch->send_packet(MSG_PONG, p.payload);
                else if (p.type == MSG_FILE_DATA)
                    up.accept_data(p.payload);
                else if (p.type == MSG_FILE_RESP)
                    up.accept_response(QJsonDocument::fromJson(p.payload).object());
            }
        } catch (const std::exception &) {
            // The channel closed: the session is over.
        }
    });
    const QJsonObject result = up.run();
    ch->close();
    pump.join();
    return result;
}

} // namespace

TEST_F(HostServerTest, LoginFrameAndChunkOnLoopback)
{
    QTemporaryDir local;
    const QByteArray data = QByteArrayLiteral("bir parça: Ğğ İı Şş\r\n");
    const QString source = local.filePath(QStringLiteral("parça.txt"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    const QString root = server->file_policy().root();

    OperatorRun run;
    std::thread operator_side([&] {
        try {
            ChannelPtr ch = connect(QStringLiteral("kalici-parola-1"));
            run.logged_in = ch->session_mode() == QStringLiteral("full")
                && ch->peer_device_id() == host_id->device_id();
            run.framed = first_frame(ch);
            run.upload = upload(ch, source, root);
        } catch (const std::exception &e) {
            run.failure = e.what();
        }
    });
    operator_side.join();

    ASSERT_EQ(run.failure, "");
    EXPECT_TRUE(run.logged_in);
    EXPECT_TRUE(run.framed) << "no frame of the host's screen arrived";
    ASSERT_TRUE(run.upload.value(QStringLiteral("ok")).toBool())
        << run.upload.value(QStringLiteral("error")).toString().toStdString();
    EXPECT_EQ(read_all(QDir(root).filePath(QStringLiteral("parça.txt"))), data);
}
