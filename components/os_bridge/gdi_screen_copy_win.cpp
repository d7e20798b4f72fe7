#include "components/os_bridge/gdi_screen_copy_win.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace os_bridge {

namespace {

// While the screen stands still, copies are this many times what the last one cost apart,
// within the bounds below: a cheap copy is looked at about as often as a fast stream sends
// frames, a slow one seldom enough to leave the machine to its user.
constexpr int COPY_COST_FACTOR = 10;
constexpr std::chrono::milliseconds SHORTEST_INTERVAL{10};
constexpr std::chrono::milliseconds LONGEST_INTERVAL{150};

bool same_area(const MonitorInfo &a, const MonitorInfo &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

} // namespace

GdiScreenCopy::~GdiScreenCopy()
{
    reopen();
}

void GdiScreenCopy::reopen()
{
    if (m_screen != nullptr) {
        ReleaseDC(nullptr, m_screen);
        m_screen = nullptr;
    }
    m_have_copy = false;
    m_changing = false;
}

bool GdiScreenCopy::_has_copy_of(const MonitorInfo &monitor) const
{
    return m_have_copy && same_area(monitor, m_copied_monitor);
}

std::optional<bool> GdiScreenCopy::_copy(const MonitorInfo &monitor)
{
    if (m_screen == nullptr) {
        m_screen = GetDC(nullptr);
    }
    DibSurface &into = m_surfaces[1 - m_latest];
    if (m_screen == nullptr || !into.resize(monitor.width, monitor.height)) {
        return std::nullopt;
    }
    const auto started = Clock::now();
    // CAPTUREBLT takes in layered windows (menus, tool tips, notifications) as shown.
    const bool copied = BitBlt(into.dc(), 0, 0, monitor.width, monitor.height, m_screen, monitor.x,
        monitor.y, SRCCOPY | CAPTUREBLT);
    GdiFlush();
    const auto finished = Clock::now();
    if (!copied) {
        // The DC may belong to a desktop that is gone (a session or desktop switch).
        reopen();
        return std::nullopt;
    }
    m_still_interval = std::clamp<Clock::duration>(
        (finished - started) * COPY_COST_FACTOR, SHORTEST_INTERVAL, LONGEST_INTERVAL);
    const DibSurface &before = m_surfaces[m_latest];
    m_changing = !_has_copy_of(monitor)
        || std::memcmp(into.bits(), before.bits(), std::size_t(into.stride()) * into.height()) != 0;
    m_latest = 1 - m_latest;
    m_have_copy = true;
    m_copied_monitor = monitor;
    m_copied = finished;
    return m_changing;
}

const DibSurface *GdiScreenCopy::grab(const MonitorInfo &monitor)
{
    const bool unseen = _has_copy_of(monitor) && m_copied > m_grabbed;
    m_grabbed = Clock::now();
    m_reported = false;
    if (!unseen && !_copy(monitor)) {
        return nullptr;
    }
    return &m_surfaces[m_latest];
}

bool GdiScreenCopy::wait_for_change(const MonitorInfo &monitor, Clock::time_point deadline)
{
    for (;;) {
        if (m_changing && !m_reported && _has_copy_of(monitor)) {
            m_reported = true;
            return true;
        }
        const auto now = Clock::now();
        const auto next = _has_copy_of(monitor) ? m_copied + m_still_interval : now;
        if (next >= deadline) {
            std::this_thread::sleep_until(deadline);
            return false;
        }
        std::this_thread::sleep_until(next);
        const std::optional<bool> changed = _copy(monitor);
        if (!changed) {
            // Nothing to read (a desktop the thread may not see): no change to report.
            std::this_thread::sleep_until(deadline);
            return false;
        }
        if (*changed) {
            m_reported = true;
            return true;
        }
    }
}

} // namespace os_bridge
