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
/// The user's autostart: a systemd user unit, or an XDG autostart entry.
inline constexpr char AUTOSTART_UNIT[] = "quorvel-agent.service";
inline constexpr char AUTOSTART_DESKTOP_FILE[] = "quorvel-agent.desktop";

/// Applies a stored agent preset to the identity when one is present: "organization",
/// "relay_host", "relay_port", "listen_port", the unattended password's verifier
/// ("unattended_verifier") and the key lock ("controller_pubkey_b64",
/// "restrict_to_controller_key"). Every value present must be valid (one-line texts, ports
/// 1-65535 as integers, a verifier whose PBKDF2 count is within the identity's bounds, a real
/// key, the lock as a JSON boolean), or nothing at all is applied. The applied preset is
/// removed, so a later change made on this machine is not undone at the next start. Returns
/// quietly when there is no preset or it cannot be read or applied.
void apply_agent_preset_if_present(crypto_protocol::DeviceIdentity &identity);
/// Copies a package's preset to where apply_agent_preset_if_present reads it for the identity
/// of config_dir, readable by the user only. False, with a Turkish reason in error, when the
/// file is not a preset, holds a value apply_agent_preset_if_present would refuse, or cannot
/// be written.
bool place_agent_preset(const QString &preset_file, const QString &config_dir, QString *error);

/// Arguments of build_remote_agent_bundle.
struct AgentBundleRequest
{
    QString output_dir;
    /// Empty: the far machine creates its unattended password itself. Never written into the
    /// package: only its salted verifier is.
    QString unattended_password;
    QString organization;
    /// A loopback address would make the far machine call itself: the package then names no
    /// relay.
    QString relay_host;
    int relay_port = 0;
    int listen_port = 0;
    QString controller_pubkey_b64;
    bool restrict_to_controller_key = false;
    /// The Linux agent to package; empty: this very program (the agent is the application
    /// reading its preset). The fonts beside it go along.
    QString agent_program;
    /// The Windows programs: "service-host.exe" and "R17_Remote_Agent.exe", each packaged
    /// when present. A folder with the agent is a deployed one, and the libraries, fonts and
    /// plug-in folders it holds go along into the package's "windows" folder. Empty: the
    /// folder "windows" beside this program when there is one (the build puts its deployed
    /// Windows programs there), else this program's own folder.
    QString windows_programs_dir;
};

/// Outcome of build_remote_agent_bundle.
struct AgentBundleResult
{
    bool ok = false;
    /// Turkish text for the user when ok is false.
    QString error;
    QString zip_path;
    QString folder;
    /// What the package carries: "organization", "relay_host", "relay_port".
    QJsonObject preset;
};

/// Installer names inside a package.
inline constexpr char WINDOWS_INSTALLER[] = "Windows_Karsi_Taraf_Kurulum_ve_Baslat.bat";
inline constexpr char LINUX_INSTALLER[] = "Linux_Karsi_Taraf_Kurulum_ve_Baslat.sh";
inline constexpr char MACOS_INSTALLER[] = "macOS_Karsi_Taraf_Kurulum.command";

/// Writes one installation package into a new folder of output_dir (created when missing,
/// private to the user) and the same package as a ZIP beside it. On failure nothing of the
/// package is left behind.
AgentBundleResult build_remote_agent_bundle(const AgentBundleRequest &request);

/// (installed, status text in Turkish) of this machine's autostart of this program. On Linux
/// this user's: a systemd user unit where a user systemd runs, else an XDG autostart entry
/// (files only). On Windows the "Quorvel" service, as the service manager reports it.
std::pair<bool, QString> check_local_autostart_status();
/// (ok, message in Turkish). Linux: registers this program to start with the user's session
/// (files only). Windows: registers "service-host.exe" beside this program as the "Quorvel"
/// service (automatic start, the system account), which needs an administrator and a program
/// folder only administrators may change. A second install refreshes the entry.
std::pair<bool, QString> install_local_autostart_service();
/// (ok, message in Turkish). Removing what is not installed succeeds; on Windows a running
/// service is stopped first.
std::pair<bool, QString> uninstall_local_autostart_service();
/// Whether the system service's access agent runs. Never throws; blocks like the state.
bool system_service_active();
/// The system service's state; "running" when it serves, "not installed" without a service
/// manager or service, otherwise the manager's word for it. Never throws. On Linux it runs the
/// service manager and blocks for up to 1.5 s, less when the calling QThread is asked to
/// stop; on Windows it asks the service manager, which answers at once. Call it off the GUI
/// thread.
QString system_service_state();

} // namespace r17_remote_agent
