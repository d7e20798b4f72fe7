// The monitors of an X screen, from XRandR, with the primary first.
#pragma once

#include <QVector>

#include "components/os_bridge.h"
#include "components/os_bridge/x11_connection.h"

namespace os_bridge {

/// The active monitors, primary first, indexed from 0 in that order; the whole screen as one
/// monitor when XRandR gives none.
QVector<MonitorInfo> query_monitors(X11Connection &x);

} // namespace os_bridge
