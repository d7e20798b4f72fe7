// The operator machine of the end-to-end benchmark (run_e2e_bench.sh brings up the host with a
// scene on its screen): connect time, then frames per second, latency from "visible on the host's
// screen" to "decoded here" read through the scene's frame counter and its log (one clock:
// CLOCK_MONOTONIC of this computer), bandwidth and the host program's CPU use. Prints figures and
// one JSON line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QtEndian>

#include "bench/e2e/bench_process.h"
#include "bench/e2e/scene_log.h"
#include "bench/lib/bench_stats.h"
#include "components/crypto_protocol.h"
#include "components/network_engine.h"
#include "components/os_bridge.h"

using namespace crypto_protocol;
using Clock = std::chrono::steady_clock;

namespace {

struct Options
{
    QString host = QStringLiteral("127.0.0.1");
    int port = 0;
    QString scene = QStringLiteral("desktop");
    QString log;
    int seconds = 10;
    int connects = 5;
    int host_pid = 0;
};

Options parse(const QStringList &args)
{
    Options o;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString &k = args[i];
        const QString &v = args[i + 1];
        if (k == QLatin1String("--host"))
            o.host = v;
        else if (k == QLatin1String("--port"))
            o.port = v.toInt();
        else if (k == QLatin1String("--scene"))
            o.scene = v;
        else if (k == QLatin1String("--log"))
            o.log = v;
        else if (k == QLatin1String("--seconds"))
            o.seconds = v.toInt();
        else if (k == QLatin1String("--connects"))
            o.connects = v.toInt();
        else if (k == QLatin1String("--host-pid"))
            o.host_pid = v.toInt();
    }
    return o;
}

double monotonic_s()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

ChannelPtr connect(DeviceIdentity &me, const Options &o, const QString &mode)
{
    network_engine::ConnectRequest r;
    r.identity = &me;
    r.target_input = QStringLiteral("%1:%2").arg(o.host).arg(o.port);
    r.password = qEnvironmentVariable("QV_E2E_HOST_PASSWORD");
    r.requested_mode = mode;
    r.expected_fingerprint = qEnvironmentVariable("QV_E2E_HOST_FINGERPRINT");
    return network_engine::connect_to_remote_device(r);
}

// The scene's frame counter: 16 cells of 16x16 pixels at the top left of the changing region,
// 12 bits of frame number (bit 0 leftmost) and a check nibble.
std::optional<int> read_counter(const os_bridge::DecodedImage &img, int x0, int y0)
{
    int v = 0;
    for (int i = 0; i < 16; ++i) {
        const int x = x0 + i * 16 + 8;
        const int y = y0 + 8;
        if (x >= img.width || y >= img.height)
            return std::nullopt;
        const auto *px =
            reinterpret_cast<const unsigned char *>(img.rgb.constData()) + (y * img.width + x) * 3;
        if (px[0] + px[1] + px[2] > 3 * 128)
            v |= 1 << i;
    }
    const int c = v & 4095;
    const int check = ((c & 15) + ((c >> 4) & 15) + ((c >> 8) & 15) + 5) & 15;
    if ((v >> 12) != check)
        return std::nullopt;
    return c;
}

struct Stream
{
    std::vector<double> latency_ms;
    int frames = 0;
    qint64 bytes = 0;
};

void ask_full_hd(const ChannelPtr &ch)
{
    QJsonObject config;
    config.insert(QStringLiteral("codec"),
        os_bridge::h264_decoder_available() ? QStringLiteral("h264") : QStringLiteral("jpeg"));
    config.insert(QStringLiteral("quality"), os_bridge::DEFAULT_VIDEO_QUALITY);
    config.insert(QStringLiteral("scale_factor"), 1.0);
    config.insert(QStringLiteral("fps"), 30);
    config.insert(QStringLiteral("monitor_index"), 0);
    config.insert(QStringLiteral("force_keyframe"), true);
    ch->send_json(MSG_VIDEO_CONFIG, config);
}

Stream receive(const ChannelPtr &ch, os_bridge::ScreenFrameDecoder &decoder, SceneLog &log,
    const QString &scene, int seconds)
{
    const int x0 = scene == QLatin1String("desktop") ? 832 : 0;
    const int y0 = scene == QLatin1String("desktop") ? 412 : 0;
    Stream s;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        const Packet p = ch->recv_packet();
        if (p.type == MSG_PING)
            ch->send_packet(MSG_PONG, p.payload);
        if (p.type != MSG_VIDEO_FRAME)
            continue;
        s.bytes += p.payload.size();
        const auto image = decoder.decode_packet(p.payload);
        if (decoder.needs_keyframe) {
            ch->send_json(MSG_VIDEO_CONFIG, {{QStringLiteral("force_keyframe"), true}});
            decoder.needs_keyframe = false;
        }
        if (!image)
            continue;
        ++s.frames;
        const double now = monotonic_s();
        if (const auto counter = read_counter(*image, x0, y0))
            if (const auto visible = log.visible_at(*counter))
                s.latency_ms.push_back((now - *visible) * 1000);
    }
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Options o = parse(app.arguments());
    DeviceIdentity me;
    std::vector<double> connect_ms;
    try {
        for (int i = 0; i < o.connects; ++i) {
            const auto t0 = Clock::now();
            connect(me, o, QStringLiteral("file_only"))->close();
            connect_ms.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        ChannelPtr ch = connect(me, o, QStringLiteral("view"));
        os_bridge::ScreenFrameDecoder decoder;
        SceneLog log(o.log);
        ask_full_hd(ch);
        receive(ch, decoder, log, o.scene, 2); // the first keyframe and the encoder settle
        const double cpu0 = bench_process::cpu_seconds(QString::number(o.host_pid));
        const Stream s = receive(ch, decoder, log, o.scene, o.seconds);
        const double host_cpu =
            (bench_process::cpu_seconds(QString::number(o.host_pid)) - cpu0) / o.seconds * 100;
        ch->close();

        const double fps = double(s.frames) / o.seconds;
        const double mbit = double(s.bytes) * 8 / o.seconds / 1e6;
        std::printf("%-8s %dx%d connect p50 %.1f ms p95 %.1f ms | %.1f fps | latency p50 %.1f ms "
                    "p95 %.1f ms (%zu frames read) | %.2f Mbit/s | host CPU %.0f %%\n",
            qPrintable(o.scene), decoder.orig_width, decoder.orig_height,
            bench_stats::percentile(connect_ms, 0.5), bench_stats::percentile(connect_ms, 0.95),
            fps, bench_stats::percentile(s.latency_ms, 0.5),
            bench_stats::percentile(s.latency_ms, 0.95), s.latency_ms.size(), mbit, host_cpu);
        QJsonObject figures{{QStringLiteral("scene"), o.scene},
            {QStringLiteral("width"), decoder.orig_width},
            {QStringLiteral("height"), decoder.orig_height},
            {QStringLiteral("connect_ms_p50"), bench_stats::percentile(connect_ms, 0.5)},
            {QStringLiteral("connect_ms_p95"), bench_stats::percentile(connect_ms, 0.95)},
            {QStringLiteral("fps"), fps},
            {QStringLiteral("latency_ms_p50"), bench_stats::percentile(s.latency_ms, 0.5)},
            {QStringLiteral("latency_ms_p95"), bench_stats::percentile(s.latency_ms, 0.95)},
            {QStringLiteral("mbit_per_s"), mbit}, {QStringLiteral("host_cpu_percent"), host_cpu}};
        std::printf("%s\n", QJsonDocument(figures).toJson(QJsonDocument::Compact).constData());
    } catch (const SecurityError &e) {
        std::fprintf(stderr, "qv_bench_e2e: %s\n", e.what());
        return 1;
    }
    return 0;
}
