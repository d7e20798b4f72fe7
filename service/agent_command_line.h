#pragma once
// AgentCommandLine - where the access agent lies and how it is started, derived from the
// service program's own path with the same buffer limits as the system calls that use it.

#include <optional>
#include <string>

namespace service_host {

class AgentCommandLine
{
public:
    /// Builds the agent's path, command line and folder from the service program's path as the
    /// module-name query returned it (an empty or 260-character result means failure or a cut
    /// path). Empty when the path has no backslash or a result does not fit its buffer.
    static std::optional<AgentCommandLine> from_module_path(const std::wstring &module_path);

    const std::wstring &application_path() const { return m_application_path; }
    const std::wstring &command_line() const { return m_command_line; }
    const std::wstring &directory() const { return m_directory; }

private:
    AgentCommandLine(
        std::wstring application_path, std::wstring command_line, std::wstring directory);

    std::wstring m_application_path;
    std::wstring m_command_line;
    std::wstring m_directory;
};

} // namespace service_host
