#include "service/agent_command_line.h"

#include <utility>

#include "service/service_constants.h"

namespace service_host {

namespace {

bool fits(const std::wstring &text, std::size_t buffer_chars)
{
    return text.size() < buffer_chars;
}

} // namespace

AgentCommandLine::AgentCommandLine(
    std::wstring application_path, std::wstring command_line, std::wstring directory)
    : m_application_path(std::move(application_path))
    , m_command_line(std::move(command_line))
    , m_directory(std::move(directory))
{
}

std::optional<AgentCommandLine> AgentCommandLine::from_module_path(const std::wstring &module_path)
{
    if (module_path.empty() || !fits(module_path, PATH_BUFFER_CHARS))
        return std::nullopt;
    const std::size_t slash = module_path.rfind(L'\\');
    if (slash == std::wstring::npos)
        return std::nullopt;
    std::wstring directory = module_path.substr(0, slash);
    std::wstring application = directory + L'\\' + AGENT_FILE_NAME;
    if (!fits(application, PATH_BUFFER_CHARS))
        return std::nullopt;
    // The path is quoted so that a folder with blanks cannot be read as another program.
    std::wstring command = L'"' + application + L"\" " + AGENT_ARGUMENT;
    if (!fits(command, COMMAND_LINE_BUFFER_CHARS))
        return std::nullopt;
    return AgentCommandLine(std::move(application), std::move(command), std::move(directory));
}

} // namespace service_host
