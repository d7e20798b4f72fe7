// CommandRunner - runs an operator's command line in this user's shell, bounded in time and
// in output, for the remote command feature of the host server.
#pragma once

#include <QString>

namespace network_engine {

class CommandRunner
{
public:
    static constexpr int DEFAULT_TIMEOUT_MS = 20000;
    static constexpr int MAX_OUTPUT_BYTES = 256 * 1024;

    /// Output and error streams together, cut at MAX_OUTPUT_BYTES; a note is appended when the
    /// command timed out, was cut, or could not start. Never throws.
    static QString run(const QString &command_line, int timeout_ms = DEFAULT_TIMEOUT_MS);
};

} // namespace network_engine
