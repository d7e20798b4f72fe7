// The monitors of the Windows desktop, from EnumDisplayMonitors, with the primary first.
#pragma once

#include <string>

#include <QVector>

#include "components/os_bridge.h"

namespace os_bridge {

/// A monitor and the display device showing it ("\\.\DISPLAY1"), by which desktop duplication
/// finds its output.
struct WinMonitor
{
    MonitorInfo info;
    std::wstring device;
};

/// The monitors in virtual-desktop pixels (the caller's thread should be per-monitor DPI
/// aware), primary first, indexed from 0 in that order; the virtual desktop as one monitor when
/// the system lists none.
QVector<WinMonitor> query_monitors();

/// Just the MonitorInfo of each.
QVector<MonitorInfo> monitor_infos(const QVector<WinMonitor> &monitors);

} // namespace os_bridge
