// r17_remote_agent - agent presets and packages, the local autostart service and the state of
// the system service.
#pragma once

#include <utility>

#include <QJsonObject>
#include <QString>

namespace crypto_protocol {
class DeviceIdentity;
}

namespace r17_remote_agent {

/// Applies a stored agent preset to the identity when one is present.
void apply_agent_preset_if_present(crypto_protocol::DeviceIdentity &identity);
/// Whether the system service is active.
bool system_service_active();
/// The system service's state; "running" when it serves.
QString system_service_state();

} // namespace r17_remote_agent
