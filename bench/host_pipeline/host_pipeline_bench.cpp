// Host pipeline benchmark: capture, convert, encode and decode of the screen of DISPLAY, paced
// at a frame rate, with per-stage times (median, p95), frames sent per second and bitrate.
// Prints figures only.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QStringList>

#include "components/os_bridge.h"

using namespace os_bridge;
using Clock = std::chrono::steady_clock;

namespace {

struct Options
{
    QString label = QStringLiteral("screen");
    QString codec = QStringLiteral("h264");
    double seconds = 10;
    int fps = 30;
    int quality = 68;
    double scale = 1.0;
};

Options parse_options(const QStringList &args)
{
    Options o;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString &key = args[i];
        const QString &value = args[i + 1];
        if (key == QLatin1String("--label")) {
            o.label = value;
        } else if (key == QLatin1String("--codec")) {
            o.codec = value;
        } else if (key == QLatin1String("--seconds")) {
            o.seconds = value.toDouble();
        } else if (key == QLatin1String("--fps")) {
            o.fps = value.toInt();
        } else if (key == QLatin1String("--quality")) {
            o.quality = value.toInt();
        } else if (key == QLatin1String("--scale")) {
            o.scale = value.toDouble();
        }
    }
    return o;
}

double ms_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Series
{
    const char *name;
    std::vector<double> ms;

    double quantile(double q) const
    {
        if (ms.empty()) {
            return 0;
        }
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, std::size_t(q * double(sorted.size())))];
    }
};

struct Figures
{
    Series capture{"capture", {}};
    Series compare{"compare", {}};
    Series convert{"convert", {}};
    Series encode{"encode", {}};
    Series decode{"decode", {}};
    Series host{"capture+compare+convert+encode", {}};
    int grabs = 0;
    int sent = 0;
    int keyframes = 0;
    qint64 bytes = 0;
    double elapsed_s = 0;
};

void record_sent(Figures &f, double capture_ms, const EncodeStats &stats)
{
    f.compare.ms.push_back(stats.compare_ms);
    f.convert.ms.push_back(stats.convert_ms);
    f.encode.ms.push_back(stats.encode_ms);
    f.host.ms.push_back(capture_ms + stats.compare_ms + stats.convert_ms + stats.encode_ms);
    ++f.sent;
    f.keyframes += stats.keyframe;
    f.bytes += stats.bytes;
}

bool run(const Options &o, Figures &f)
{
    ScreenCapturer capturer;
    if (!capturer.available()) {
        std::fprintf(stderr, "%s\n", qPrintable(capturer.error()));
        return false;
    }
    VideoSettings settings;
    settings.codec = o.codec;
    settings.fps = o.fps;
    settings.quality = o.quality;
    settings.scale_factor = o.scale;
    VideoEncoder encoder;
    encoder.set_settings(settings);
    ScreenFrameDecoder decoder;

    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / o.fps));
    const auto start = Clock::now();
    auto next = start;
    while (ms_between(start, Clock::now()) < o.seconds * 1000) {
        std::this_thread::sleep_until(next);
        next += period;
        const auto t0 = Clock::now();
        const auto frame = capturer.capture(0);
        const auto t1 = Clock::now();
        if (!frame) {
            std::fprintf(stderr, "%s\n", qPrintable(capturer.error()));
            return false;
        }
        ++f.grabs;
        f.capture.ms.push_back(ms_between(t0, t1));
        const auto payload = encoder.encode(*frame);
        if (!payload) {
            continue;
        }
        record_sent(f, ms_between(t0, t1), encoder.last_stats());
        const auto t2 = Clock::now();
        const auto image = decoder.decode_packet(*payload);
        f.decode.ms.push_back(ms_between(t2, Clock::now()));
        if (!image) {
            std::fprintf(stderr, "frame %d did not decode\n", f.sent);
        }
    }
    f.elapsed_s = ms_between(start, Clock::now()) / 1000;
    std::printf("%s: %s %s, quality %d, scale %.2f, paced at %d fps, shared memory %s, %dx%d\n",
        qPrintable(o.label), qPrintable(encoder.encoder_name()), qPrintable(o.codec), o.quality,
        o.scale, o.fps, capturer.uses_shared_memory() ? "yes" : "no", decoder.orig_width,
        decoder.orig_height);
    return true;
}

void print(const Figures &f)
{
    std::printf("  %-32s %9s %9s\n", "stage (ms per frame)", "median", "p95");
    for (const Series *s : {&f.capture, &f.compare, &f.convert, &f.encode, &f.host, &f.decode}) {
        std::printf("  %-32s %9.2f %9.2f\n", s->name, s->quantile(0.5), s->quantile(0.95));
    }
    const double seconds = f.elapsed_s > 0 ? f.elapsed_s : 1;
    std::printf("  grabs %d, frames sent %d (%d keyframes) in %.1f s: %.1f fps sent, %.2f Mbit/s, "
                "%.1f KiB per frame\n",
        f.grabs, f.sent, f.keyframes, f.elapsed_s, f.sent / seconds, f.bytes * 8 / seconds / 1e6,
        f.sent ? double(f.bytes) / f.sent / 1024 : 0.0);
    const double host = f.host.quantile(0.5);
    std::printf(
        "  host pipeline could sustain %.0f fps (from the median)\n", host > 0 ? 1000 / host : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Options options = parse_options(app.arguments());
    Figures figures;
    if (!run(options, figures)) {
        return 1;
    }
    print(figures);
    return 0;
}
