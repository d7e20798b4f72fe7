#include <algorithm>
#include <chrono>
#include <memory>

// Qt before Xlib, whose Bool and Status macros break Qt's headers.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "components/os_bridge.h"
#include "components/os_bridge/cursor_overlay_x11.h"
#include "components/os_bridge/damage_tracker_x11.h"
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

// Row ranges [first, last] to grab again: the rectangles' rows, overlapping ones joined.
std::vector<std::pair<int, int>> row_bands(QVector<QRect> rects)
{
    std::sort(rects.begin(), rects.end(), [](const QRect &a, const QRect &b) {
        return a.top() < b.top();
    });
    std::vector<std::pair<int, int>> bands;
    for (const QRect &r : rects) {
        if (!bands.empty() && r.top() <= bands.back().second + 1) {
            bands.back().second = std::max(bands.back().second, r.bottom());
        } else {
            bands.emplace_back(r.top(), r.bottom());
        }
    }
    return bands;
}

} // namespace

struct ScreenCapturer::Impl
{
    X11Connection x;
    QString error;
    bool shm_possible = false;
    QVector<MonitorInfo> monitors;
    std::chrono::steady_clock::time_point monitors_read{};
    // The shared-memory image, sized for the monitor last captured. Between grabs it keeps the
    // last picture, so that only what changed is grabbed again.
    XImage *shm_image = nullptr;
    XShmSegmentInfo shm_info{};
    // The monitor whose picture shm_image holds; none when it holds no whole picture.
    std::optional<MonitorInfo> held;
    // The image of the copying path; kept until the next grab because the frame points into it.
    XImage *plain_image = nullptr;
    // Damage on the root window wakes the capture; without the extension every wait reports
    // a change, which is a grab at each tick of the caller's frame rate.
    std::unique_ptr<DamageTracker> damage;
    std::unique_ptr<CursorOverlay> cursor;
    // The pointer is drawn into the frames but moving it damages nothing.
    int pointer_x = -1;
    int pointer_y = -1;
    std::uint64_t serial = 0;

    ~Impl()
    {
        damage.reset();
        drop_shm();
        drop_plain();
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
        if (!damage->available()) {
            return true;
        }
        if (damage->drain()) {
            return true;
        }
        pollfd fd{ConnectionNumber(x.display()), POLLIN, 0};
        if (poll(&fd, 1, int(timeout.count())) > 0 && damage->drain()) {
            return true;
        }
        return cursor->available() && pointer_moved();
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
        held.reset();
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

    // Rows first..last of the monitor into the same rows of shm_image: a band of the full
    // width lands in place, so nothing is copied on our side.
    bool grab_rows(const MonitorInfo &m, int first, int last)
    {
        Display *dpy = x.display();
        const int screen = DefaultScreen(dpy);
        XImage *band =
            XShmCreateImage(dpy, DefaultVisual(dpy, screen), unsigned(DefaultDepth(dpy, screen)),
                ZPixmap, shm_image->data + std::size_t(first) * shm_image->bytes_per_line,
                &shm_info, unsigned(m.width), unsigned(last - first + 1));
        if (band == nullptr) {
            return false;
        }
        const Status ok = XShmGetImage(dpy, x.root(), band, m.x, m.y + first, AllPlanes);
        band->data = nullptr; // the segment's, not the band's
        XDestroyImage(band);
        return ok != 0;
    }

    // The whole monitor, or only what changed since the picture shm_image holds; damaged is
    // what the picture now differs in (monitor pixels), nullopt for all of it.
    XImage *grab_shm(const MonitorInfo &m, std::optional<QVector<QRect>> &damaged)
    {
        if (shm_image != nullptr
            && (shm_image->width != m.width || shm_image->height != m.height)) {
            drop_shm();
        }
        if (shm_image == nullptr && !make_shm(m.width, m.height)) {
            return nullptr;
        }
        const bool same = held && held->index == m.index && held->x == m.x && held->y == m.y
            && damage->available();
        if (damage->available()) {
            // Cleared before the grab: a change made during it sends damage of its own.
            damage->drain();
        }
        x.begin_trap();
        bool ok = true;
        if (same) {
            damaged = changed_in(m);
            for (const auto &[first, last] : row_bands(*damaged)) {
                ok = ok && grab_rows(m, first, last);
            }
        } else {
            damage->take();
            cursor->forget();
            damaged.reset();
            ok = XShmGetImage(x.display(), x.root(), shm_image, m.x, m.y, AllPlanes) != 0;
        }
        ok = !x.end_trap() && ok;
        if (!ok) {
            held.reset();
            return nullptr;
        }
        held = m;
        return shm_image;
    }

    // The damage inside monitor m, in its pixels, and where the cursor was and now is when it
    // moved (the old place is grabbed again to take it out; the picture changes at both).
    QVector<QRect> changed_in(const MonitorInfo &m)
    {
        QVector<QRect> rects;
        const QRect area(m.x, m.y, m.width, m.height);
        for (const QRect &r : damage->take()) {
            const QRect inside = r.intersected(area);
            if (!inside.isEmpty()) {
                rects.push_back(inside.translated(-m.x, -m.y));
            }
        }
        const QRect now = cursor->read(m);
        const bool under_damage = std::any_of(rects.begin(), rects.end(), [&](const QRect &r) {
            return r.intersects(now);
        });
        if (cursor->moved() || under_damage) {
            for (const QRect &r : {cursor->drawn(), now}) {
                if (!r.isEmpty()) {
                    rects.push_back(r);
                }
            }
        }
        return rects;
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
    d.damage = std::make_unique<DamageTracker>(d.x);
    d.cursor = std::make_unique<CursorOverlay>(d.x);
    if (d.x.display() == nullptr) {
        d.error = QStringLiteral("X ekranına bağlanılamadı; ekran yakalanamıyor.");
        return;
    }
    d.shm_possible = XShmQueryExtension(d.x.display()) != 0;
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
    return m_impl->damage->available();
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
    std::optional<QVector<QRect>> damaged;
    if (monitor && d.shm_possible) {
        image = d.grab_shm(*monitor, damaged);
    }
    if (monitor && image == nullptr) {
        image = d.grab_plain(*monitor);
        damaged.reset();
    }
    if (image == nullptr) {
        // Perhaps the screen changed under us; look again before the next grab.
        d.monitors.clear();
        d.error = QStringLiteral("Ekran görüntüsü alınamadı.");
        return std::nullopt;
    }
    if (!is_bgrx(*image)) {
        d.held.reset();
        d.error = QStringLiteral("Ekranın renk biçimi desteklenmiyor (32 bit gerekir).");
        return std::nullopt;
    }
    auto *pixels = reinterpret_cast<std::uint8_t *>(image->data);
    if (!damaged) {
        d.cursor->read(*monitor);
    }
    d.cursor->draw(pixels, image->bytes_per_line);
    d.error.clear();
    CapturedFrame frame;
    frame.bgrx = pixels;
    frame.stride = image->bytes_per_line;
    frame.width = monitor->width;
    frame.height = monitor->height;
    frame.monitor_index = monitor->index;
    frame.damage_known = d.damage->available();
    frame.damage = damaged ? *damaged : QVector<QRect>{QRect(0, 0, frame.width, frame.height)};
    frame.serial = ++d.serial;
    frame.capture_time_us = now_us();
    return frame;
}

} // namespace os_bridge
