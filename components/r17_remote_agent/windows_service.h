// WindowsService - the "Quorvel" service as the Windows service manager keeps it: its state,
// its registration and its removal, each one call of the manager's own.
#pragma once

#include <QString>

namespace r17_remote_agent {

class WindowsService
{
public:
    /// The name under which the service host registers itself.
    static constexpr wchar_t NAME[] = L"Quorvel";

    enum class Presence {
        Installed,
        Missing,
        /// The manager could not be asked; error says why.
        Unknown,
    };

    struct Status
    {
        Presence presence = Presence::Unknown;
        /// SERVICE_RUNNING, SERVICE_STOPPED, ...
        unsigned long state = 0;
        /// Process of a running service, 0 otherwise.
        unsigned long process_id = 0;
        bool starts_automatically = false;
        /// The command line the manager starts, as registered.
        QString command_line;
        /// The account it runs as ("LocalSystem" for the system account).
        QString account;
        unsigned long error = 0;
    };

    /// The service's registration and state. Never throws.
    static Status query();
    /// Registers the service (own process, automatic start, the system account) to run
    /// command_line, or points an existing registration at it. 0 or the system's error code;
    /// existed tells which of the two it was.
    static unsigned long register_service(const QString &command_line, bool *existed);
    /// Stops the service if it runs (waiting a few seconds for it) and removes it. 0 or the
    /// system's error code; existed is false when there was nothing to remove.
    static unsigned long remove(bool *existed);

    /// The state as the status tick's words: "running", "stopped", "starting", "stopping",
    /// "paused", "not installed" or "unknown".
    static QString state_word(const Status &status);
};

} // namespace r17_remote_agent
