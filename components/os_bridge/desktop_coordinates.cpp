#include "components/os_bridge/desktop_coordinates.h"

#include <algorithm>
#include <cstdint>

namespace os_bridge {

namespace {

constexpr std::int64_t NORMALISED_SPAN = 65536;

int clamp_into(int value, int origin, int length)
{
    return std::clamp(value, origin, origin + std::max(0, length - 1));
}

int normalised(int pixel, int origin, int length)
{
    if (length <= 1) {
        return 0;
    }
    const std::int64_t offset = clamp_into(pixel, origin, length) - origin;
    return int((2 * offset + 1) * NORMALISED_SPAN / (2 * std::int64_t(length)));
}

} // namespace

QPoint desktop_point(const MonitorInfo &monitor, int x, int y, const DesktopRect &desktop)
{
    const int in_x = clamp_into(
        monitor.x + std::clamp(x, 0, std::max(0, monitor.width - 1)), desktop.x, desktop.width);
    const int in_y = clamp_into(
        monitor.y + std::clamp(y, 0, std::max(0, monitor.height - 1)), desktop.y, desktop.height);
    return {in_x, in_y};
}

QPoint normalised_point(const QPoint &pixel, const DesktopRect &desktop)
{
    return {normalised(pixel.x(), desktop.x, desktop.width),
        normalised(pixel.y(), desktop.y, desktop.height)};
}

} // namespace os_bridge
