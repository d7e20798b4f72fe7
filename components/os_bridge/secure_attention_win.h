// Ctrl+Alt+Del on Windows: the system takes the secure attention sequence from no injected
// keys, so the host asks the "Quorvel" service for it by setting the service's named event.
#pragma once

#include <QString>

namespace os_bridge {

/// Sets the service's event "Global\Quorvel_SAS". Empty when the request went out, else a
/// Turkish text for the operator: no service listening, no right to set the event (only the
/// system account and administrators have it), or the system's error code.
QString request_secure_attention();

} // namespace os_bridge
