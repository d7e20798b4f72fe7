// file_transfer_bench - what a file transfer reaches on a session: MB/s of an upload and a
// download of one large file through the real host server, the sealed channel's own rate on the
// same session, and how much the process's memory grew meanwhile.
//   file_transfer_bench [--mib N]                      host server in this process, 127.0.0.1
//   file_transfer_bench --serve ADDR                   host server only, until stdin closes
//   file_transfer_bench --connect ADDR:PORT [--mib N]  against a --serve in another namespace
// Both ends use HOME/Quorvel_Dosyalar as the host's transfer root (one file system).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "components/crypto_protocol.h"
#include "components/file_transfer.h"
#include "components/network_engine.h"

using namespace crypto_protocol;
using Clock = std::chrono::steady_clock;

namespace {

const QString PASSWORD = QStringLiteral("bench-kalici-parola");
constexpr int CHANNEL_MESSAGE = 64 * 1024;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long status_kib(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

bool write_big_file(const QString &path, qint64 mib)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 m = 0; m < mib; ++m) {
        for (int i = 0; i < block.size(); i += 8)
            memcpy(block.data() + i, &m, 8); // differs per MiB
        block[int(m % block.size())] = char(m);
        if (f.write(block) != block.size())
            return false;
    }
    return true;
}

/// The session's receive side: answers pings, hands file replies to the running transfer and
/// counts pongs.
class Pump
{
public:
    explicit Pump(ChannelPtr channel)
        : m_channel(std::move(channel))
        , m_thread([this] {
            loop();
        })
    {
    }
    ~Pump()
    {
        m_channel->close();
        m_thread.join();
    }
    void set_transfer(file_transfer::AcknowledgedTransfer *t) { m_transfer = t; }
    int pongs() const { return m_pongs; }

private:
    void loop()
    {
        try {
            for (;;) {
                const Packet p = m_channel->recv_packet();
                if (p.type == MSG_PING)
                    m_channel->send_packet(MSG_PONG, p.payload);
                else if (p.type == MSG_PONG)
                    ++m_pongs;
                else if (p.type == MSG_FILE_RESP && m_transfer)
                    m_transfer.load()->accept_response(QJsonDocument::fromJson(p.payload).object());
                else if (p.type == MSG_FILE_DATA && m_transfer)
                    m_transfer.load()->accept_data(p.payload);
            }
        } catch (const std::exception &) {
        }
    }

    ChannelPtr m_channel;
    std::atomic<file_transfer::AcknowledgedTransfer *> m_transfer{nullptr};
    std::atomic<int> m_pongs{0};
    std::thread m_thread;
};

/// The sealed channel alone: 64 KiB messages the host reads and drops, then a ping whose pong
/// says all of them have arrived.
double channel_rate(const ChannelPtr &channel, Pump &pump, qint64 mib)
{
    const QByteArray msg(CHANNEL_MESSAGE, 'c');
    const int messages = int(mib * (1 << 20) / CHANNEL_MESSAGE);
    const int pongs = pump.pongs();
    const auto start = Clock::now();
    for (int i = 0; i < messages; ++i)
        channel->send_packet(MSG_PONG, msg); // a pong only counts as a sign of life there
    channel->send_packet(MSG_PING, "bench");
    while (pump.pongs() == pongs)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return double(messages) * CHANNEL_MESSAGE / seconds_since(start) / 1e6;
}

/// The session's round trip: the best of a few pings answered by the host.
double round_trip_ms(const ChannelPtr &channel, Pump &pump)
{
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const int pongs = pump.pongs();
        const auto start = Clock::now();
        channel->send_packet(MSG_PING, "rtt");
        while (pump.pongs() == pongs)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        best = std::min(best, seconds_since(start) * 1000);
    }
    return best;
}

double transfer_rate(file_transfer::AcknowledgedTransfer &t, Pump &pump, qint64 bytes)
{
    pump.set_transfer(&t);
    const auto start = Clock::now();
    const QJsonObject result = t.run();
    const double secs = seconds_since(start);
    pump.set_transfer(nullptr);
    if (!result.value(QStringLiteral("ok")).toBool()) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(t.operation()),
            qPrintable(result.value(QStringLiteral("error")).toString()));
        return 0;
    }
    return double(bytes) / secs / 1e6;
}

ChannelPtr open_session(DeviceIdentity &me, const QString &target)
{
    network_engine::ConnectRequest r;
    r.identity = &me;
    r.target_input = target;
    r.password = PASSWORD;
    r.requested_mode = QStringLiteral("file_only");
    r.trust_callback = [](const QString &, const QString &) {
        return true;
    };
    return network_engine::connect_to_remote_device(r);
}

int run_client(const QString &target, qint64 mib)
{
    QTemporaryDir local;
    QTemporaryDir me_dir;
    DeviceIdentity me(me_dir.path());
    const QString root = QDir::home().filePath(QStringLiteral("Quorvel_Dosyalar"));
    const QString source = local.filePath(QStringLiteral("kaynak.bin"));
    if (!write_big_file(source, mib))
        return 1;
    ChannelPtr channel = open_session(me, target);
    Pump pump(channel);
    const double rtt_ms = round_trip_ms(channel, pump);
    const double channel_mbs = channel_rate(channel, pump, mib);
    const long rss_before = status_kib("VmHWM:");
    const qint64 bytes = mib << 20;
    file_transfer::AcknowledgedUpload up(channel, source, root);
    const double up_mbs = transfer_rate(up, pump, bytes);
    file_transfer::AcknowledgedDownload down(
        channel, root + QStringLiteral("/kaynak.bin"), local.path(), QStringLiteral("geri.bin"));
    const double down_mbs = transfer_rate(down, pump, bytes);
    const long rss_growth = status_kib("VmHWM:") - rss_before;
    QFile::remove(root + QStringLiteral("/kaynak.bin"));
    std::printf("%lld MiB through the host server at %s, %d chunks of %d KiB in flight:\n",
        static_cast<long long>(mib), qPrintable(target), file_transfer::CHUNKS_IN_FLIGHT,
        file_transfer::CHUNK_BYTES / 1024);
    std::printf("session round trip:              %8.1f ms\n", rtt_ms);
    std::printf("sealed channel, 64 KiB messages: %8.1f MB/s\n", channel_mbs);
    std::printf("upload:                          %8.1f MB/s (%.0f %% of the channel)\n", up_mbs,
        100 * up_mbs / channel_mbs);
    std::printf("download:                        %8.1f MB/s (%.0f %% of the channel)\n", down_mbs,
        100 * down_mbs / channel_mbs);
    std::printf("peak memory growth during both:  %8.1f MiB\n", double(rss_growth) / 1024);
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("load average (1, 5, 15 min):     %s\n",
            load.readAll().split(' ').mid(0, 3).join(' ').constData());
    return up_mbs > 0 && down_mbs > 0 ? 0 : 1;
}

struct Host
{
    QTemporaryDir dir;
    std::unique_ptr<DeviceIdentity> identity;
    std::unique_ptr<network_engine::AuditLogger> audit;
    std::unique_ptr<network_engine::R17HostServer> server;
    int port = 0;

    explicit Host(const QString &bind)
        : identity(std::make_unique<DeviceIdentity>(dir.path()))
        , audit(std::make_unique<network_engine::AuditLogger>(dir.path()))
    {
        identity->set_unattended_password(PASSWORD);
        identity->set_listen_port(0);
        server = std::make_unique<network_engine::R17HostServer>(*identity, QString(), *audit);
        server->set_bind_host(bind);
        port = server->start();
    }
    ~Host() { server->stop(); }
};

} // namespace

int main(int argc, char **argv)
{
    QString serve;
    QString target;
    qint64 mib = 256;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--serve")
            serve = QString::fromUtf8(argv[i + 1]);
        else if (key == "--connect")
            target = QString::fromUtf8(argv[i + 1]);
        else if (key == "--mib")
            mib = QByteArray(argv[i + 1]).toLongLong();
    }
    if (!serve.isEmpty()) {
        Host host(serve);
        std::printf("port %d\n", host.port);
        std::fflush(stdout);
        std::string line;
        while (std::getline(std::cin, line)) { }
        return 0;
    }
    if (!target.isEmpty())
        return run_client(target, mib);
    // Both ends here, in a HOME of the run's own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    Host host(QStringLiteral("127.0.0.1"));
    return run_client(QStringLiteral("127.0.0.1:%1").arg(host.port), mib);
}
