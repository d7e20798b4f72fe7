// GdiScreenCopy - copies a monitor off the screen through GDI (BitBlt into a DIB section) and
// tells changes by comparing one copy with the next: the path that works everywhere, taken
// where desktop duplication is refused or lost.
#pragma once

#include <chrono>
#include <optional>

#include <windows.h>

#include "components/os_bridge.h"
#include "components/os_bridge/dib_surface_win.h"

namespace os_bridge {

class GdiScreenCopy
{
public:
    using Clock = std::chrono::steady_clock;

    GdiScreenCopy() = default;
    ~GdiScreenCopy();
    GdiScreenCopy(const GdiScreenCopy &) = delete;
    GdiScreenCopy &operator=(const GdiScreenCopy &) = delete;

    /// The monitor as it is now, without the cursor: the copy a wait made since the last grab,
    /// else a new one. Null when GDI could not read the screen.
    const DibSurface *grab(const MonitorInfo &monitor);
    /// True as soon as the monitor changed. A still screen is copied now and then, spaced by a
    /// few times what a copy costs (within bounds), so a slow screen is not read all the time;
    /// a screen whose last copy had changed counts as changing again at once, and the next
    /// grab's copy tells (a changing screen is thus copied once a frame, at the stream's pace).
    bool wait_for_change(const MonitorInfo &monitor, Clock::time_point deadline);
    /// Gives up the screen DC, which belongs to the desktop the thread was on.
    void reopen();

private:
    /// A new copy: whether it differs from the one before, no value when the copy failed.
    std::optional<bool> _copy(const MonitorInfo &monitor);
    bool _has_copy_of(const MonitorInfo &monitor) const;

    HDC m_screen = nullptr;
    DibSurface m_surfaces[2];
    int m_latest = 0;
    bool m_have_copy = false;
    MonitorInfo m_copied_monitor;
    Clock::time_point m_copied{};
    Clock::time_point m_grabbed{};
    Clock::duration m_still_interval{};
    bool m_changing = false; // the last copy differed from the one before
    bool m_reported = false; // a change was reported since the last grab
};

} // namespace os_bridge
