#include <algorithm>
#include <cmath>

#include <QJsonValue>

#include "components/os_bridge.h"

namespace os_bridge {

namespace {

// A number key, clamped into [low, high]; no value when absent, not a number or not finite.
std::optional<double> number_in(const QJsonObject &config, const char *key, double low, double high)
{
    const QJsonValue value = config.value(QLatin1String(key));
    if (!value.isDouble() || !std::isfinite(value.toDouble())) {
        return std::nullopt;
    }
    return std::clamp(value.toDouble(), low, high);
}

} // namespace

bool apply_video_config(const QJsonObject &config, VideoSettings &settings)
{
    if (const auto quality = number_in(config, "quality", 1, 100)) {
        settings.quality = int(std::lround(*quality));
    }
    if (const auto scale = number_in(config, "scale_factor", 0.1, 1.0)) {
        settings.scale_factor = *scale;
    }
    if (const auto fps = number_in(config, "fps", 1, 60)) {
        settings.fps = int(std::lround(*fps));
    }
    if (const auto monitor = number_in(config, "monitor_index", 0, 65535)) {
        settings.monitor_index = int(*monitor);
    }
    const QString codec = config.value(QLatin1String("codec")).toString();
    if (codec == QLatin1String("h264") || codec == QLatin1String("jpeg")) {
        settings.codec = codec;
    }
    return config.value(QLatin1String("force_keyframe")).toBool();
}

std::optional<MonitorInfo> choose_monitor(const QVector<MonitorInfo> &monitors, int index)
{
    for (const MonitorInfo &monitor : monitors) {
        if (monitor.index == index) {
            return monitor;
        }
    }
    if (monitors.isEmpty()) {
        return std::nullopt;
    }
    return monitors.front();
}

} // namespace os_bridge
