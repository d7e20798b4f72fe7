#include "components/os_bridge/monitor_list_win.h"

#include <algorithm>

#include <windows.h>

namespace os_bridge {

namespace {

BOOL CALLBACK add_monitor(HMONITOR handle, HDC, LPRECT, LPARAM found)
{
    MONITORINFOEXW details{};
    details.cbSize = sizeof details;
    if (!GetMonitorInfoW(handle, &details)) {
        return TRUE;
    }
    WinMonitor monitor;
    monitor.info.x = details.rcMonitor.left;
    monitor.info.y = details.rcMonitor.top;
    monitor.info.width = details.rcMonitor.right - details.rcMonitor.left;
    monitor.info.height = details.rcMonitor.bottom - details.rcMonitor.top;
    monitor.info.primary = (details.dwFlags & MONITORINFOF_PRIMARY) != 0;
    monitor.device = details.szDevice;
    if (monitor.info.width > 0 && monitor.info.height > 0) {
        reinterpret_cast<QVector<WinMonitor> *>(found)->append(monitor);
    }
    return TRUE;
}

} // namespace

QVector<WinMonitor> query_monitors()
{
    QVector<WinMonitor> monitors;
    EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&monitors));
    // Primary first, so that the operator's default choice (index 0) is the main screen.
    std::stable_partition(monitors.begin(), monitors.end(), [](const WinMonitor &m) {
        return m.info.primary;
    });
    for (int i = 0; i < monitors.size(); ++i) {
        monitors[i].info.index = i;
    }
    if (monitors.isEmpty()) {
        WinMonitor whole;
        whole.info.x = GetSystemMetrics(SM_XVIRTUALSCREEN);
        whole.info.y = GetSystemMetrics(SM_YVIRTUALSCREEN);
        whole.info.width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
        whole.info.height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
        whole.info.primary = true;
        if (whole.info.width > 0 && whole.info.height > 0) {
            monitors.append(whole);
        }
    }
    return monitors;
}

QVector<MonitorInfo> monitor_infos(const QVector<WinMonitor> &monitors)
{
    QVector<MonitorInfo> infos;
    infos.reserve(monitors.size());
    for (const WinMonitor &monitor : monitors) {
        infos.append(monitor.info);
    }
    return infos;
}

} // namespace os_bridge
