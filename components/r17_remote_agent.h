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

/// File name of an agent preset in the identity's configuration folder.
inline constexpr char AGENT_PRESET_FILE[] = "agent_preset.json";
/// The service manager's unit of the system service on Linux.
inline constexpr char SYSTEM_SERVICE_UNIT[] = "quorvel.service";

/// Applies a stored agent preset to the identity when one is present: "organization",
/// "relay_host", "relay_port" and "listen_port", each only when valid. Returns quietly when
/// there is no preset or it cannot be read.
void apply_agent_preset_if_present(crypto_protocol::DeviceIdentity &identity);
/// Arguments of build_remote_agent_bundle.
struct AgentBundleRequest
{
    QString output_dir;
    QString unattended_password;
    QString organization;
    QString relay_host;
    int relay_port = 0;
    int listen_port = 0;
    QString controller_pubkey_b64;
    bool restrict_to_controller_key = false;
};

/// Outcome of build_remote_agent_bundle.
struct AgentBundleResult
{
    bool ok = false;
    QString error;
    QString zip_path;
    QString folder;
    QJsonObject preset;
};

/// Builds an agent installation package.
AgentBundleResult build_remote_agent_bundle(const AgentBundleRequest &request);
/// (installed, status text) of the local autostart service.
std::pair<bool, QString> check_local_autostart_status();
/// (ok, message)
std::pair<bool, QString> install_local_autostart_service();
/// (ok, message)
std::pair<bool, QString> uninstall_local_autostart_service();
/// Whether the system service's access agent runs. Never throws; blocks like the state.
bool system_service_active();
/// The system service's state; "running" when it serves, "not installed" without a service
/// manager, otherwise the manager's word for it. Never throws. Runs the service manager and
/// blocks for up to 1.5 s, less when the calling QThread is asked to stop: call it off the
/// GUI thread.
QString system_service_state();

} // namespace r17_remote_agent
