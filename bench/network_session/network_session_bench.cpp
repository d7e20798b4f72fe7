// A real host server and a decoding operator on 127.0.0.1: login time, then frames per second,
// capture-to-decoded latency and bandwidth of a 1080p screen. Prints figures and one JSON line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtEndian>

#include "bench/lib/bench_stats.h"
#include "components/crypto_protocol.h"
#include "components/network_engine.h"
#include "components/os_bridge.h"

using namespace crypto_protocol;
using namespace network_engine;
using Clock = std::chrono::steady_clock;

namespace {

struct Options
{
    QString label = QStringLiteral("scene");
    int seconds = 10;
    int fps = 30;
    int connects = 10;
};

Options parse(const QStringList &args)
{
    Options o;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--label"))
            o.label = args[i + 1];
        else if (args[i] == QLatin1String("--seconds"))
            o.seconds = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--fps"))
            o.fps = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--connects"))
            o.connects = args[i + 1].toInt();
    }
    return o;
}

double ms_since(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

ChannelPtr connect(DeviceIdentity &me, int port, const QString &password, const QString &mode)
{
    ConnectRequest r;
    r.identity = &me;
    r.target_input = QStringLiteral("127.0.0.1:%1").arg(port);
    r.password = password;
    r.requested_mode = mode;
    r.trust_callback = [](const QString &, const QString &) {
        return true;
    };
    return connect_to_remote_device(r);
}

struct Stream
{
    std::vector<double> latency_ms;
    int frames = 0;
    qint64 bytes = 0;
};

Stream receive(const ChannelPtr &ch, int seconds)
{
    os_bridge::ScreenFrameDecoder decoder;
    Stream s;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        const Packet p = ch->recv_packet();
        if (p.type == MSG_PING)
            ch->send_packet(MSG_PONG, p.payload);
        if (p.type != MSG_VIDEO_FRAME || p.payload.size() < 28)
            continue;
        s.bytes += p.payload.size();
        const qint64 captured_us = qFromBigEndian<qint64>(p.payload.constData() + 16);
        if (decoder.decode_packet(p.payload)) {
            ++s.frames;
            const qint64 now_us = QDateTime::currentMSecsSinceEpoch() * 1000;
            s.latency_ms.push_back(double(now_us - captured_us) / 1000.0);
        }
        if (decoder.needs_keyframe) {
            QJsonObject k;
            k.insert(QStringLiteral("force_keyframe"), true);
            ch->send_json(MSG_VIDEO_CONFIG, k);
            decoder.needs_keyframe = false;
        }
    }
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Options o = parse(app.arguments());
    QTemporaryDir home;
    DeviceIdentity host_id(home.filePath(QStringLiteral("host")));
    DeviceIdentity operator_id(home.filePath(QStringLiteral("operator")));
    host_id.set_unattended_password(QStringLiteral("kalici-parola-1"));
    host_id.set_listen_port(0);
    AuditLogger audit(host_id.config_dir());
    R17HostServer server(host_id, QStringLiteral("gecici12"), audit);
    server.set_bind_host(QStringLiteral("127.0.0.1"));
    const int port = server.start();

    std::vector<double> connect_ms;
    for (int i = 0; i < o.connects; ++i) {
        const auto t0 = Clock::now();
        connect(operator_id, port, QStringLiteral("gecici12"), QStringLiteral("file_only"))
            ->close();
        connect_ms.push_back(ms_since(t0));
    }

    ChannelPtr ch =
        connect(operator_id, port, QStringLiteral("kalici-parola-1"), QStringLiteral("view"));
    QJsonObject config;
    config.insert(QStringLiteral("codec"), QStringLiteral("h264"));
    config.insert(QStringLiteral("quality"), 68);
    config.insert(QStringLiteral("scale_factor"), 1.0);
    config.insert(QStringLiteral("fps"), o.fps);
    config.insert(QStringLiteral("monitor_index"), 0);
    config.insert(QStringLiteral("force_keyframe"), true);
    ch->send_json(MSG_VIDEO_CONFIG, config);
    receive(ch, 1); // let the first keyframe and the encoder settle
    const Stream s = receive(ch, o.seconds);
    ch->close();
    server.stop();

    const double fps = double(s.frames) / o.seconds;
    const double mbit = double(s.bytes) * 8 / o.seconds / 1e6;
    std::printf("%-8s connect median %.1f ms (p95 %.1f) | %.1f fps | latency p50 %.1f ms p95 %.1f "
                "ms | %.2f Mbit/s\n",
        qPrintable(o.label), bench_stats::percentile(connect_ms, 0.5),
        bench_stats::percentile(connect_ms, 0.95), fps, bench_stats::percentile(s.latency_ms, 0.5),
        bench_stats::percentile(s.latency_ms, 0.95), mbit);
    QJsonObject figures;
    figures.insert(QStringLiteral("scene"), o.label);
    figures.insert(QStringLiteral("connect_ms_p50"), bench_stats::percentile(connect_ms, 0.5));
    figures.insert(QStringLiteral("fps"), fps);
    figures.insert(QStringLiteral("latency_ms_p50"), bench_stats::percentile(s.latency_ms, 0.5));
    figures.insert(QStringLiteral("latency_ms_p95"), bench_stats::percentile(s.latency_ms, 0.95));
    figures.insert(QStringLiteral("mbit_per_s"), mbit);
    std::printf("%s\n", QJsonDocument(figures).toJson(QJsonDocument::Compact).constData());
    return 0;
}
