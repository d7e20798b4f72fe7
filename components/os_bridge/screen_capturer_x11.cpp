#include <chrono>

// Qt before Xlib, whose Bool and Status macros break Qt's headers.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "components/os_bridge.h"
#include "components/os_bridge/cursor_overlay_x11.h"
#include "components/os_bridge/monitor_list_x11.h"
#include "components/os_bridge/x11_connection.h"

namespace os_bridge {

namespace {

// Monitors are looked up again this often while capturing, so a resolution change or a
// new screen is picked up without a round trip on every frame.
constexpr std::chrono::seconds MONITOR_REFRESH{2};

qint64 now_us()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// 32 bits a pixel, blue in the lowest byte: what libyuv and the JPEG encoder read as BGRX.
bool is_bgrx(const XImage &image)
{
    return image.bits_per_pixel == 32 && image.byte_order == LSBFirst && image.red_mask == 0xff0000
        && image.green_mask == 0xff00 && image.blue_mask == 0xff;
}

} // namespace

struct ScreenCapturer::Impl
{
    X11Connection x;
    QString error;
    bool shm_possible = false;
    bool cursor = false;
    QVector<MonitorInfo> monitors;
    std::chrono::steady_clock::time_point monitors_read{};
    // The shared-memory image, sized for the monitor last captured.
    XImage *shm_image = nullptr;
    XShmSegmentInfo shm_info{};
    // The image of the copying path; kept until the next grab because the frame points into it.
    XImage *plain_image = nullptr;
    // Damage on the root window wakes the capture; without the extension every wait reports
    // a change, which is a grab at each tick of the caller's frame rate.
    Damage damage = 0;
    int damage_event_base = 0;
    // The pointer is drawn into the frames but moving it damages nothing.
    int pointer_x = -1;
    int pointer_y = -1;

    ~Impl()
    {
        if (damage != 0) {
            XDamageDestroy(x.display(), damage);
        }
        drop_shm();
        drop_plain();
    }

    void track_damage()
    {
        int error_base = 0;
        if (!XDamageQueryExtension(x.display(), &damage_event_base, &error_base)) {
            return;
        }
        x.begin_trap();
        damage = XDamageCreate(x.display(), x.root(), XDamageReportNonEmpty);
        if (x.end_trap()) {
            damage = 0;
        }
    }

    // Reads every event that has arrived; true when one of them was damage. The damage is
    // then cleared, so a change made from now on sends a new event.
    bool drain_damage()
    {
        Display *dpy = x.display();
        bool damaged = false;
        while (XPending(dpy) > 0) {
            XEvent event;
            XNextEvent(dpy, &event);
            damaged = damaged || event.type == damage_event_base + XDamageNotify;
        }
        if (damaged) {
            XDamageSubtract(dpy, damage, None, None);
            XFlush(dpy);
        }
        return damaged;
    }

    bool pointer_moved()
    {
        Window root = 0;
        Window child = 0;
        int root_x = 0;
        int root_y = 0;
        int win_x = 0;
        int win_y = 0;
        unsigned mask = 0;
        if (!XQueryPointer(
                x.display(), x.root(), &root, &child, &root_x, &root_y, &win_x, &win_y, &mask)) {
            return false;
        }
        const bool moved = root_x != pointer_x || root_y != pointer_y;
        pointer_x = root_x;
        pointer_y = root_y;
        return moved;
    }

    bool wait_for_change(std::chrono::milliseconds timeout)
    {
        if (damage == 0) {
            return true;
        }
        if (drain_damage()) {
            return true;
        }
        pollfd fd{ConnectionNumber(x.display()), POLLIN, 0};
        if (poll(&fd, 1, int(timeout.count())) > 0 && drain_damage()) {
            return true;
        }
        return cursor && pointer_moved();
    }

    void drop_plain()
    {
        if (plain_image != nullptr) {
            XDestroyImage(plain_image);
            plain_image = nullptr;
        }
    }

    void drop_shm()
    {
        if (shm_image == nullptr) {
            return;
        }
        XShmDetach(x.display(), &shm_info);
        XSync(x.display(), False);
        shmdt(shm_info.shmaddr);
        XDestroyImage(shm_image);
        shm_image = nullptr;
    }

    bool make_shm(int width, int height)
    {
        Display *dpy = x.display();
        const int screen = DefaultScreen(dpy);
        shm_image =
            XShmCreateImage(dpy, DefaultVisual(dpy, screen), unsigned(DefaultDepth(dpy, screen)),
                ZPixmap, nullptr, &shm_info, unsigned(width), unsigned(height));
        if (shm_image == nullptr) {
            return false;
        }
        shm_info.shmid =
            shmget(IPC_PRIVATE, std::size_t(shm_image->bytes_per_line) * height, IPC_CREAT | 0600);
        if (shm_info.shmid < 0) {
            XDestroyImage(shm_image);
            shm_image = nullptr;
            return false;
        }
        shm_info.shmaddr = static_cast<char *>(shmat(shm_info.shmid, nullptr, 0));
        shm_image->data = shm_info.shmaddr;
        shm_info.readOnly = False;
        x.begin_trap();
        XShmAttach(dpy, &shm_info);
        const bool failed = x.end_trap();
        // Marked for removal now, so the segment goes away with the last user even on a crash.
        shmctl(shm_info.shmid, IPC_RMID, nullptr);
        if (shm_info.shmaddr == reinterpret_cast<char *>(-1) || failed) {
            // A server on another machine cannot attach our memory: use the copying path.
            if (shm_info.shmaddr != reinterpret_cast<char *>(-1)) {
                shmdt(shm_info.shmaddr);
            }
            shm_image->data = nullptr;
            XDestroyImage(shm_image);
            shm_image = nullptr;
            shm_possible = false;
            return false;
        }
        return true;
    }

    XImage *grab_shm(const MonitorInfo &m)
    {
        if (shm_image != nullptr
            && (shm_image->width != m.width || shm_image->height != m.height)) {
            drop_shm();
        }
        if (shm_image == nullptr && !make_shm(m.width, m.height)) {
            return nullptr;
        }
        x.begin_trap();
        const Status ok = XShmGetImage(x.display(), x.root(), shm_image, m.x, m.y, AllPlanes);
        return (ok && !x.end_trap()) ? shm_image : nullptr;
    }

    XImage *grab_plain(const MonitorInfo &m)
    {
        drop_plain();
        x.begin_trap();
        plain_image = XGetImage(x.display(), x.root(), m.x, m.y, unsigned(m.width),
            unsigned(m.height), AllPlanes, ZPixmap);
        if (x.end_trap()) {
            drop_plain();
        }
        return plain_image;
    }

    const QVector<MonitorInfo> &current_monitors()
    {
        const auto now = std::chrono::steady_clock::now();
        if (monitors.isEmpty() || now - monitors_read >= MONITOR_REFRESH) {
            monitors = query_monitors(x);
            monitors_read = now;
        }
        return monitors;
    }
};

ScreenCapturer::ScreenCapturer()
    : m_impl(std::make_unique<Impl>())
{
    Impl &d = *m_impl;
    if (d.x.display() == nullptr) {
        d.error = QStringLiteral("X ekranına bağlanılamadı; ekran yakalanamıyor.");
        return;
    }
    d.shm_possible = XShmQueryExtension(d.x.display()) != 0;
    d.cursor = cursor_overlay_available(d.x);
    d.track_damage();
}

ScreenCapturer::~ScreenCapturer() = default;

bool ScreenCapturer::available() const
{
    return m_impl->x.display() != nullptr;
}

QString ScreenCapturer::error() const
{
    return m_impl->error;
}

bool ScreenCapturer::uses_shared_memory() const
{
    return m_impl->shm_possible;
}

QVector<MonitorInfo> ScreenCapturer::monitors()
{
    if (!available()) {
        return {};
    }
    m_impl->monitors_read = {};
    return m_impl->current_monitors();
}

bool ScreenCapturer::tracks_changes() const
{
    return m_impl->damage != 0;
}

bool ScreenCapturer::wait_for_change(std::chrono::milliseconds timeout)
{
    if (!available()) {
        return false;
    }
    return m_impl->wait_for_change(timeout);
}

std::optional<CapturedFrame> ScreenCapturer::capture(int monitor_index)
{
    if (!available()) {
        return std::nullopt;
    }
    Impl &d = *m_impl;
    const auto monitor = choose_monitor(d.current_monitors(), monitor_index);
    XImage *image = nullptr;
    if (monitor && d.shm_possible) {
        image = d.grab_shm(*monitor);
    }
    if (monitor && image == nullptr) {
        image = d.grab_plain(*monitor);
    }
    if (image == nullptr) {
        // Perhaps the screen changed under us; look again before the next grab.
        d.monitors.clear();
        d.error = QStringLiteral("Ekran görüntüsü alınamadı.");
        return std::nullopt;
    }
    if (!is_bgrx(*image)) {
        d.error = QStringLiteral("Ekranın renk biçimi desteklenmiyor (32 bit gerekir).");
        return std::nullopt;
    }
    auto *pixels = reinterpret_cast<std::uint8_t *>(image->data);
    if (d.cursor) {
        draw_cursor(d.x, *monitor, pixels, image->bytes_per_line);
    }
    d.error.clear();
    CapturedFrame frame;
    frame.bgrx = pixels;
    frame.stride = image->bytes_per_line;
    frame.width = monitor->width;
    frame.height = monitor->height;
    frame.monitor_index = monitor->index;
    frame.capture_time_us = now_us();
    return frame;
}

} // namespace os_bridge
