#include "components/os_bridge/damage_tracker_x11.h"

#include <X11/extensions/Xfixes.h>

namespace os_bridge {

namespace {

// Past this many rectangles the damage is kept as their bounding box: a grab of a little more
// costs less than many small ones.
constexpr int MAX_PENDING_RECTS = 32;

} // namespace

DamageTracker::DamageTracker(X11Connection &x)
    : m_x(x)
{
    Display *dpy = x.display();
    int error_base = 0;
    int fixes_event = 0;
    int fixes_error = 0;
    if (dpy == nullptr || !XDamageQueryExtension(dpy, &m_event_base, &error_base)
        || !XFixesQueryExtension(dpy, &fixes_event, &fixes_error)) {
        return;
    }
    x.begin_trap();
    m_damage = XDamageCreate(dpy, x.root(), XDamageReportNonEmpty);
    m_parts = XFixesCreateRegion(dpy, nullptr, 0);
    if (x.end_trap()) {
        m_damage = 0;
    }
}

DamageTracker::~DamageTracker()
{
    if (m_damage != 0) {
        XDamageDestroy(m_x.display(), m_damage);
        XFixesDestroyRegion(m_x.display(), m_parts);
    }
}

bool DamageTracker::drain()
{
    Display *dpy = m_x.display();
    bool damaged = false;
    while (XPending(dpy) > 0) {
        XEvent event;
        XNextEvent(dpy, &event);
        damaged = damaged || event.type == m_event_base + XDamageNotify;
    }
    if (!damaged) {
        return false;
    }
    XDamageSubtract(dpy, m_damage, None, m_parts);
    int count = 0;
    XRectangle *rects = XFixesFetchRegion(dpy, m_parts, &count);
    for (int i = 0; i < count; ++i) {
        m_pending.push_back(QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height));
    }
    if (rects != nullptr) {
        XFree(rects);
    }
    if (m_pending.size() > MAX_PENDING_RECTS) {
        QRect box;
        for (const QRect &r : m_pending) {
            box |= r;
        }
        m_pending = {box};
    }
    return true;
}

QVector<QRect> DamageTracker::take()
{
    QVector<QRect> out;
    out.swap(m_pending);
    return out;
}

} // namespace os_bridge
