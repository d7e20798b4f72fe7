// The operator machine of the end-to-end benchmark as its user sees it (run_e2e_bench.sh brings
// up the host with a scene on its screen): the application's real window connects by device ID
// and password, picks a preset in the toolbar and puts the remote screen in full screen, as a
// person would. A child process of this program then reads the scene's frame counter from this
// machine's X screen, so every figure includes decoding and painting: frames per second shown,
// latency from "visible on the host's screen" to "visible here" (one clock: CLOCK_MONOTONIC of
// this computer), bandwidth, CPU of both programs (in all and per frame shown) and the memory
// of both, beside the computer's load. Prints figures and one JSON line.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "app/panel/remote_session_widget.h"
#include "app/panel/session_presentation.h"
#include "app/session/interactive_remote_canvas.h"
#include "app/shell/lan_service.h"
#include "app/shell/r17_remote_desktop_main_window.h"
#include "bench/e2e/bench_process.h"
#include "bench/e2e/screen_counter_reader.h"
#include "bench/lib/bench_stats.h"
#include "components/network_engine.h"
#include "components/ui_components.h"
#include "tests/e2e/operator_desk.h"

namespace {

QString option(const QStringList &args, const char *name, const QString &fallback = {})
{
    const int at = args.indexOf(QLatin1String(name));
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

// The computer's load over the last minute, printed beside the figures it affects.
double load_average()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : 0.0;
}

// Bytes received on this machine's link to the host (the veth pair, else loopback).
qint64 received_bytes()
{
    QFile f(QStringLiteral("/proc/self/net/dev"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    qint64 lo = 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "qv0:")
            return parts[1].toLongLong();
        if (parts[0] == "lo:")
            lo = parts[1].toLongLong();
    }
    return lo;
}

// Runs the event loop as the program's own would while it looks: QTest::qWait sleeps up to
// 10 ms between rounds of events, which would hold every frame back before it is painted.
bool wait_until(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    poll.start(20);
    if (!done())
        loop.exec();
    return done();
}

struct Run
{
    QString scene;
    QString preset;
    int seconds = 10;
    QString log;
    QString host_pid;
};

// Where the remote screen's pixel (x, y) is on this machine's screen, in device pixels, and
// how many device pixels one remote pixel takes.
struct Mapping
{
    double x = 0;
    double y = 0;
    double scale = 1;
};

Mapping map_remote(InteractiveRemoteCanvas &canvas, int remote_w, int x, int y)
{
    const qreal ratio = canvas.devicePixelRatioF();
    const QImage image = canvas.current_qimage().value_or(QImage());
    const QSize device = canvas.device_size();
    const QPointF origin = QPointF(canvas.mapToGlobal(QPoint(0, 0))) * ratio
        + QPointF((device.width() - image.width()) / 2, (device.height() - image.height()) / 2);
    const double scale = double(image.width()) / std::max(1, remote_w);
    return {origin.x() + x * scale, origin.y() + y * scale, scale};
}

int run_session(const QStringList &args)
{
    Run run{option(args, "--scene", QStringLiteral("desktop")),
        option(args, "--preset", QStringLiteral("HD Dengeli")),
        option(args, "--seconds", QStringLiteral("10")).toInt(), option(args, "--log"),
        option(args, "--host-pid", QStringLiteral("0"))};
    OperatorDesk desk;
    // As a person would, wait until the host shows up on the network before connecting.
    const QString target = option(args, "--target");
    LanService &lan = desk.window().lan_discovery();
    wait_until(
        [&] {
            for (const auto &peer : lan.get_active_peers())
                if (peer.id == target)
                    return true;
            return false;
        },
        std::chrono::seconds(15));
    desk.answerer().script = {QMessageBox::Yes};
    RemoteSessionWidget *panel =
        desk.connect(target, qEnvironmentVariable("QV_E2E_HOST_PASSWORD"), QStringLiteral("full"));
    if (panel == nullptr) {
        std::fprintf(stderr, "qv_bench_e2e_app: no session opened\n");
        for (const AnsweredBox &box : desk.answerer().boxes)
            std::fprintf(stderr, "  %s: %s\n", qPrintable(box.title), qPrintable(box.text));
        return 1;
    }
    InteractiveRemoteCanvas &canvas = *panel->ui().canvas;
    auto *presets = panel->ui().cmb_quality;
    presets->setCurrentIndex(presets->findText(run.preset));
    QTest::mouseClick(panel->presentation().ui().btn_fullscreen, Qt::LeftButton);
    // These displays run no window manager, which is what would make the window cover the
    // screen; the benchmark does its part.
    QTest::qWait(200);
    QWidget *shown_window = canvas.window();
    if (shown_window->isFullScreen() && shown_window->screen() != nullptr)
        shown_window->setGeometry(shown_window->screen()->geometry());
    // The first keyframe, the preset and the full-screen size settle.
    QTest::qWait(3000);
    if (!wait_until(
            [&] {
                return canvas.current_qimage().has_value();
            },
            std::chrono::seconds(10)))
        return 1;
    const int remote_w = 1920;
    const bool desktop = run.scene == QLatin1String("desktop");
    const Mapping at = map_remote(canvas, remote_w, desktop ? 832 : 0, desktop ? 412 : 0);

    const double cpu0 = bench_process::cpu_seconds(QStringLiteral("self"));
    const double host0 = bench_process::cpu_seconds(run.host_pid);
    const qint64 bytes0 = received_bytes();
    QProcess reader;
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    reader.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--read-screen"), QStringLiteral("--log"), run.log, QStringLiteral("--x0"),
            QString::number(at.x), QStringLiteral("--y0"), QString::number(at.y),
            QStringLiteral("--scale"), QString::number(at.scale), QStringLiteral("--seconds"),
            QString::number(run.seconds)});
    wait_until(
        [&] {
            return reader.state() == QProcess::NotRunning;
        },
        std::chrono::seconds(run.seconds + 20));
    const double op_cpu =
        (bench_process::cpu_seconds(QStringLiteral("self")) - cpu0) / run.seconds * 100;
    const double load = load_average();
    const double host_cpu = (bench_process::cpu_seconds(run.host_pid) - host0) / run.seconds * 100;
    const double mbit = double(received_bytes() - bytes0) * 8 / run.seconds / 1e6;
    const double rss = bench_process::rss_mb(QStringLiteral("self"));
    const double host_rss = bench_process::rss_mb(run.host_pid);
    const QJsonObject read = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    const double fps = read.value(QLatin1String("shown")).toDouble() / run.seconds;
    const QSize shown = canvas.current_qimage().value_or(QImage()).size();
    // CPU per frame shown: a percent of one core is 10 ms of CPU in each second.
    const double host_ms = fps > 0 ? host_cpu * 10 / fps : 0.0;
    const double op_ms = fps > 0 ? op_cpu * 10 / fps : 0.0;
    std::printf("%-8s %-13s shown %dx%d on %dx%d | %.1f fps | screen-to-screen p50 %.1f ms p95 "
                "%.1f ms (%d read) | %.2f Mbit/s | host CPU %.0f %% (%.1f ms/frame) | operator "
                "CPU %.0f %% (%.1f ms/frame) | RSS host %.0f MB, operator %.0f MB | load %.1f\n",
        qPrintable(run.scene), qPrintable(QStringLiteral("\"%1\"").arg(run.preset)), shown.width(),
        shown.height(), canvas.device_size().width(), canvas.device_size().height(), fps,
        read.value(QLatin1String("p50")).toDouble(), read.value(QLatin1String("p95")).toDouble(),
        read.value(QLatin1String("read")).toInt(), mbit, host_cpu, host_ms, op_cpu, op_ms, host_rss,
        rss, load);
    const QJsonObject figures{{QStringLiteral("scene"), run.scene},
        {QStringLiteral("preset"), run.preset}, {QStringLiteral("fps"), fps},
        {QStringLiteral("latency_ms_p50"), read.value(QLatin1String("p50"))},
        {QStringLiteral("latency_ms_p95"), read.value(QLatin1String("p95"))},
        {QStringLiteral("mbit_per_s"), mbit}, {QStringLiteral("host_cpu_percent"), host_cpu},
        {QStringLiteral("host_cpu_ms_per_frame"), host_ms},
        {QStringLiteral("operator_cpu_percent"), op_cpu},
        {QStringLiteral("operator_cpu_ms_per_frame"), op_ms},
        {QStringLiteral("host_rss_mb"), host_rss}, {QStringLiteral("operator_rss_mb"), rss},
        {QStringLiteral("load_average"), load}, {QStringLiteral("shown_width"), shown.width()},
        {QStringLiteral("shown_height"), shown.height()}};
    std::printf("%s\n", QJsonDocument(figures).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    desk.disconnect(panel);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--read-screen") {
            QCoreApplication app(argc, argv);
            return ScreenCounterReader::run(app.arguments());
        }
    OperatorDesk::prepare_application();
    QApplication app(argc, argv);
    OperatorDesk::apply_program_look();
    return run_session(app.arguments());
}
