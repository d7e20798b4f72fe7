// ServiceAutostart - this machine's autostart on Windows: the "Quorvel" service, which the
// service manager starts with the computer under the system account and which keeps the
// access agent running. Registering and removing it needs an administrator.
#pragma once

#include <utility>

#include <QString>

namespace r17_remote_agent {

class ServiceAutostart
{
public:
    /// (installed, status text in Turkish).
    static std::pair<bool, QString> status();
    /// (ok, message in Turkish). Registers "service-host.exe" of program_dir, which must hold
    /// the agent too and be changeable by administrators only; a second install points the
    /// registration at program_dir again.
    static std::pair<bool, QString> install(const QString &program_dir);
    /// (ok, message in Turkish). Stops and removes the service; removing what is not
    /// installed succeeds.
    static std::pair<bool, QString> uninstall();
    /// The command line registered for program_dir: the host's path, quoted.
    static QString command_line(const QString &program_dir);
};

} // namespace r17_remote_agent
