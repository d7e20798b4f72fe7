// Screen capture on Windows: desktop duplication where the system grants it, GDI copies
// meanwhile, and the cursor drawn into either.
#include <chrono>

#include <QString>
#include <QVector>

#include <windows.h>

#include "components/os_bridge.h"
#include "components/os_bridge/cursor_overlay_win.h"
#include "components/os_bridge/duplication_retry.h"
#include "components/os_bridge/dxgi_duplicator_win.h"
#include "components/os_bridge/gdi_screen_copy_win.h"
#include "components/os_bridge/input_desktop_win.h"
#include "components/os_bridge/monitor_list_win.h"
#include "components/os_bridge/thread_dpi_awareness_win.h"

namespace os_bridge {

namespace {

using Clock = std::chrono::steady_clock;

// Monitors are looked up again this often while capturing, so a resolution change or a new
// screen is picked up without asking the system on every frame.
constexpr std::chrono::seconds MONITOR_REFRESH{2};

bool same_monitor(const WinMonitor &a, const WinMonitor &b)
{
    return a.device == b.device && a.info.x == b.info.x && a.info.y == b.info.y
        && a.info.width == b.info.width && a.info.height == b.info.height;
}

CapturedFrame frame_of(const DibSurface &surface, const MonitorInfo &monitor)
{
    using namespace std::chrono;
    CapturedFrame frame;
    frame.bgrx = surface.bits();
    frame.stride = surface.stride();
    frame.width = surface.width();
    frame.height = surface.height();
    frame.monitor_index = monitor.index;
    frame.capture_time_us =
        duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return frame;
}

} // namespace

struct ScreenCapturer::Impl
{
    QString error;
    bool readable = false;
    QVector<WinMonitor> monitors;
    Clock::time_point monitors_read{};
    // The monitor captured last: the waits watch it for changes.
    std::optional<WinMonitor> watched;
    InputDesktop desktop;
    DxgiDuplicator duplicator;
    DuplicationRetry retry;
    GdiScreenCopy gdi;
    // The GDI copy with the cursor drawn in; the copy itself stays as it was for comparing.
    DibSurface gdi_frame;
    CursorOverlay cursor;

    const QVector<WinMonitor> &current_monitors()
    {
        const auto now = Clock::now();
        if (monitors.isEmpty() || now - monitors_read >= MONITOR_REFRESH) {
            monitors = query_monitors();
            monitors_read = now;
        }
        return monitors;
    }

    std::optional<WinMonitor> pick(int index)
    {
        const QVector<WinMonitor> &list = current_monitors();
        const std::optional<MonitorInfo> chosen = choose_monitor(monitor_infos(list), index);
        return chosen ? std::optional<WinMonitor>(list[chosen->index]) : std::nullopt;
    }

    void watch(const WinMonitor &monitor)
    {
        if (!watched || !same_monitor(*watched, monitor)) {
            duplicator.close();
            retry.ready();
            watched = monitor;
        }
    }

    // True when the thread moved to another desktop: what the old one showed is gone.
    bool follow_desktop()
    {
        if (!desktop.follow()) {
            return false;
        }
        duplicator.close();
        gdi.reopen();
        retry.ready();
        return true;
    }

    // Duplication ended (session switch, secure desktop, mode change): a new one is tried on
    // the next round, with the monitors read anew in case their modes changed.
    void lost()
    {
        retry.ready();
        monitors.clear();
    }

    void try_duplication()
    {
        const auto now = Clock::now();
        if (duplicator.is_open() || !watched || !retry.due(now)) {
            return;
        }
        switch (duplicator.open(*watched)) {
        case DxgiDuplicator::Opened::Yes:
            retry.ready();
            break;
        case DxgiDuplicator::Opened::Unsupported:
            retry.unsupported();
            break;
        case DxgiDuplicator::Opened::Refused:
            retry.refused(now);
            break;
        }
    }

    std::optional<CapturedFrame> duplicated(const WinMonitor &monitor)
    {
        if (DibSurface *picture = duplicator.picture()) {
            duplicator.invalidate(cursor.draw(monitor.info, *picture));
            return frame_of(*picture, monitor.info);
        }
        if (!duplicator.is_open()) {
            lost();
        }
        return std::nullopt;
    }

    std::optional<CapturedFrame> copied(const WinMonitor &monitor)
    {
        const DibSurface *copy = gdi.grab(monitor.info);
        if (copy == nullptr || !gdi_frame.resize(copy->width(), copy->height())) {
            return std::nullopt;
        }
        gdi_frame.copy_from(*copy);
        cursor.draw(monitor.info, gdi_frame);
        return frame_of(gdi_frame, monitor.info);
    }

    bool wait_for_change(std::chrono::milliseconds timeout)
    {
        if (follow_desktop()) {
            return true;
        }
        if (!watched) {
            if (const std::optional<WinMonitor> first = pick(0)) {
                watch(*first);
            } else {
                return true; // nothing to watch: let the capture say why
            }
        }
        try_duplication();
        bool changed = false;
        if (duplicator.is_open()) {
            const DxgiDuplicator::Frame frame = duplicator.wait(timeout);
            if (frame == DxgiDuplicator::Frame::Lost) {
                lost();
            }
            changed = frame != DxgiDuplicator::Frame::Unchanged;
        } else {
            changed = gdi.wait_for_change(watched->info, Clock::now() + timeout);
        }
        // The pointer is drawn into the frames, and it moves without changing the desktop.
        const bool pointer = cursor.changed();
        return changed || pointer;
    }
};

ScreenCapturer::ScreenCapturer()
    : m_impl(std::make_unique<Impl>())
{
    ThreadDpiAwareness dpi;
    HDC screen = GetDC(nullptr);
    m_impl->readable = screen != nullptr && !m_impl->current_monitors().isEmpty();
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    if (!m_impl->readable) {
        m_impl->error = QStringLiteral("Windows masaüstüne erişilemedi; ekran yakalanamıyor.");
    }
}

ScreenCapturer::~ScreenCapturer() = default;

bool ScreenCapturer::available() const
{
    return m_impl->readable;
}

QString ScreenCapturer::error() const
{
    return m_impl->error;
}

bool ScreenCapturer::uses_shared_memory() const
{
    return m_impl->duplicator.is_open();
}

QVector<MonitorInfo> ScreenCapturer::monitors()
{
    if (!available()) {
        return {};
    }
    ThreadDpiAwareness dpi;
    m_impl->monitors_read = {};
    return monitor_infos(m_impl->current_monitors());
}

bool ScreenCapturer::tracks_changes() const
{
    return available();
}

bool ScreenCapturer::wait_for_change(std::chrono::milliseconds timeout)
{
    if (!available()) {
        return false;
    }
    ThreadDpiAwareness dpi;
    return m_impl->wait_for_change(timeout);
}

std::optional<CapturedFrame> ScreenCapturer::capture(int monitor_index)
{
    if (!available()) {
        return std::nullopt;
    }
    ThreadDpiAwareness dpi;
    Impl &d = *m_impl;
    d.follow_desktop();
    const std::optional<WinMonitor> monitor = d.pick(monitor_index);
    std::optional<CapturedFrame> frame;
    if (monitor) {
        d.watch(*monitor);
        d.try_duplication();
        if (d.duplicator.is_open()) {
            frame = d.duplicated(*monitor);
        }
        if (!frame) {
            frame = d.copied(*monitor);
        }
    }
    if (!frame) {
        // Perhaps the screen changed under us; look again before the next grab.
        d.monitors.clear();
        d.error = QStringLiteral("Ekran görüntüsü alınamadı.");
        return std::nullopt;
    }
    d.error.clear();
    return frame;
}

} // namespace os_bridge
