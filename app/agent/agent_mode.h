// AgentMode - the program started with "--system-agent": the access agent of this machine,
// without a window (SystemAgent, with AgentTray while a tray is there). The "Quorvel" service
// starts it so on Windows.
#pragma once

class AgentMode
{
public:
    static constexpr int EXIT_FAILED = 1;
    /// Another agent serves this place already.
    static constexpr int EXIT_ALREADY_RUNNING = 3;

    static bool requested(int argc, char **argv);
    /// Needs the application object; runs its event loop. Returns the process exit code.
    static int run();
};
