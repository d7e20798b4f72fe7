#include "bench/e2e/screen_counter_reader.h"

#include <cmath>
#include <ctime>
#include <vector>

#include <QJsonDocument>
#include <QJsonObject>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include "bench/e2e/scene_log.h"
#include "bench/lib/bench_stats.h"

namespace {

QString option(const QStringList &args, const char *name, const QString &fallback = {})
{
    const int at = args.indexOf(QLatin1String(name));
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

double monotonic_s()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace

int ScreenCounterReader::run(const QStringList &args)
{
    const double x0 = option(args, "--x0").toDouble();
    const double y0 = option(args, "--y0").toDouble();
    const double scale = option(args, "--scale", QStringLiteral("1")).toDouble();
    const int seconds = option(args, "--seconds", QStringLiteral("10")).toInt();
    SceneLog log(option(args, "--log"));
    Display *dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr)
        return 1;
    const int w = int(std::ceil(256 * scale)) + 1;
    const int h = int(std::ceil(16 * scale)) + 1;
    std::vector<double> latency_ms;
    int shown = 0;
    int last = -1;
    const double end = monotonic_s() + seconds;
    while (monotonic_s() < end) {
        XImage *img = XGetImage(dpy, DefaultRootWindow(dpy), int(x0), int(y0), unsigned(w),
            unsigned(h), AllPlanes, ZPixmap);
        const double now = monotonic_s();
        if (img != nullptr) {
            int v = 0;
            for (int i = 0; i < 16; ++i) {
                const unsigned long px = XGetPixel(img, int((i * 16 + 8) * scale), int(8 * scale));
                const int sum = int((px >> 16) & 0xff) + int((px >> 8) & 0xff) + int(px & 0xff);
                if (sum > 3 * 128)
                    v |= 1 << i;
            }
            XDestroyImage(img);
            const int c = v & 4095;
            const int check = ((c & 15) + ((c >> 4) & 15) + ((c >> 8) & 15) + 5) & 15;
            if ((v >> 12) == check && c != last) {
                last = c;
                ++shown;
                if (const auto visible = log.visible_at(c))
                    latency_ms.push_back((now - *visible) * 1000);
            }
        }
        usleep(500);
    }
    XCloseDisplay(dpy);
    const QJsonObject out{{QStringLiteral("shown"), shown},
        {QStringLiteral("read"), int(latency_ms.size())},
        {QStringLiteral("p50"), bench_stats::percentile(latency_ms, 0.5)},
        {QStringLiteral("p95"), bench_stats::percentile(latency_ms, 0.95)}};
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    return 0;
}
