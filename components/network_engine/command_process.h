// One run of an operator's command line in this system's shell: started, read until it ends,
// its time is up or its output passes a bound, and then ended with everything it started.
#pragma once

#include <QString>

namespace network_engine {

struct CommandProcessResult
{
    bool started = false;
    /// Why the shell did not start, when it did not.
    QString start_error;
    /// Output and error streams together, at most max_bytes of them, as text.
    QString output;
    /// More than max_bytes came, and the command was stopped.
    bool cut = false;
    /// The command was still running at the time-out, and was stopped.
    bool timed_out = false;
};

/// Runs command_line in the home folder: "/bin/sh -c" on POSIX, "cmd.exe /c" on Windows.
CommandProcessResult run_command_process(
    const QString &command_line, int timeout_ms, int max_bytes);

} // namespace network_engine
