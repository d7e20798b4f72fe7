#include "components/os_bridge/monitor_list_x11.h"

#include <algorithm>

#include <X11/extensions/Xrandr.h>

namespace os_bridge {

namespace {

QVector<MonitorInfo> randr_monitors(X11Connection &x)
{
    QVector<MonitorInfo> monitors;
    int event_base = 0;
    int error_base = 0;
    if (!XRRQueryExtension(x.display(), &event_base, &error_base)) {
        return monitors;
    }
    int count = 0;
    XRRMonitorInfo *list = XRRGetMonitors(x.display(), x.root(), True, &count);
    if (list == nullptr) {
        return monitors;
    }
    for (int i = 0; i < count; ++i) {
        MonitorInfo monitor;
        monitor.x = list[i].x;
        monitor.y = list[i].y;
        monitor.width = list[i].width;
        monitor.height = list[i].height;
        monitor.primary = list[i].primary != 0;
        if (monitor.width > 0 && monitor.height > 0) {
            monitors.append(monitor);
        }
    }
    XRRFreeMonitors(list);
    return monitors;
}

// A monitor reaching past the root window would make every grab fail.
void clip_to_screen(MonitorInfo &m, int screen_width, int screen_height)
{
    const int right = std::min(m.x + m.width, screen_width);
    const int bottom = std::min(m.y + m.height, screen_height);
    m.x = std::clamp(m.x, 0, screen_width);
    m.y = std::clamp(m.y, 0, screen_height);
    m.width = std::max(0, right - m.x);
    m.height = std::max(0, bottom - m.y);
}

} // namespace

QVector<MonitorInfo> query_monitors(X11Connection &x)
{
    QVector<MonitorInfo> found = randr_monitors(x);
    QVector<MonitorInfo> monitors;
    // Primary first, so that the operator's default choice (index 0) is the main screen.
    std::stable_partition(found.begin(), found.end(), [](const MonitorInfo &m) {
        return m.primary;
    });
    for (MonitorInfo monitor : found) {
        clip_to_screen(monitor, x.screen_width(), x.screen_height());
        if (monitor.width > 0 && monitor.height > 0) {
            monitor.index = monitors.size();
            monitors.append(monitor);
        }
    }
    if (monitors.isEmpty()) {
        MonitorInfo whole;
        whole.width = x.screen_width();
        whole.height = x.screen_height();
        whole.primary = true;
        monitors.append(whole);
    }
    return monitors;
}

} // namespace os_bridge
