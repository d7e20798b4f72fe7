// DamageTracker - what changed on the root window, from the DAMAGE extension: wakes the capture
// and names the rectangles to grab again.
#pragma once

#include <QRect>
#include <QVector>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include "components/os_bridge/x11_connection.h"

namespace os_bridge {

class DamageTracker
{
public:
    explicit DamageTracker(X11Connection &x);
    ~DamageTracker();
    DamageTracker(const DamageTracker &) = delete;
    DamageTracker &operator=(const DamageTracker &) = delete;

    /// False when the server has no DAMAGE extension.
    bool available() const { return m_damage != 0; }
    /// Reads every event that has arrived; true when one of them was damage. The damage is
    /// then collected and cleared on the server, so a change made from now on sends a new
    /// event.
    bool drain();
    /// The damage collected since the last take, in root-window pixels; clears it.
    QVector<QRect> take();

private:
    X11Connection &m_x;
    Damage m_damage = 0;
    XID m_parts = 0; // the region the server hands the cleared damage back in
    int m_event_base = 0;
    QVector<QRect> m_pending;
};

} // namespace os_bridge
