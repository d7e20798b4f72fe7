// AgentPlace - where the access agent keeps its identity, settings and audit log, and the
// folder through which an installer hands it a preset and reads back what it became.
#pragma once

#include <functional>

#include <QString>

struct AgentPlace
{
    /// The identity, its settings, the audit log and the agent's lock file.
    QString config_dir;
    /// Where an installer leaves "agent_preset.json" for the agent to take, and where the
    /// agent leaves its status for the installer.
    QString handover_dir;

    /// The place of the agent started with "--system-agent". On Windows the service runs it as
    /// the system account, so it is the machine's (machine_data_dir) and the handover folder
    /// is the program's own; elsewhere it is this user's, the one the window uses too, with
    /// the program's folder for the handover.
    static AgentPlace for_this_system();

    /// Makes config_dir ready for an agent: on Windows a folder of the machine that no
    /// ordinary user made or owns (one that was planted is refused); elsewhere nothing beyond
    /// what the identity does itself. False with a Turkish reason in error.
    bool prepare(QString *error) const;
};

/// The machine-wide folder of the agent on Windows, in Qt's form ("C:/ProgramData/Quorvel"):
/// under ProgramData, else ALLUSERSPROFILE, else SystemDrive's "ProgramData", else drive C:.
/// A value counts only when it is an absolute path on a local drive ("X:\..."); network
/// shares, device paths and paths that climb with ".." are passed over. env answers a
/// variable's value, empty when it is not set.
QString machine_data_dir(const std::function<QString(const char *)> &env);
