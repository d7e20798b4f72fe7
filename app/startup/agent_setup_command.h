// AgentSetupCommand - "app --agent-setup PRESET", run by a package's Linux installer from the
// installed copy of the program: it places and applies the package's preset, installs this
// user's autostart and prints this machine's device ID and fingerprint, so that whoever
// installs can check them with the operator. No window is shown.
#pragma once

#include <QString>

class AgentSetupCommand
{
public:
    /// Whether the command line asks for the setup; the preset's path goes to preset_file.
    static bool requested(int argc, char **argv, QString *preset_file);
    /// Needs a QCoreApplication. Returns the process exit code.
    static int run(const QString &preset_file);
};
