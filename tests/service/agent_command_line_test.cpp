// Where the agent lies and how it is started, from the service program's own path, at the
// limits of the 260- and 324-character buffers.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "service/agent_command_line.h"

namespace {

using service_host::AgentCommandLine;

/// "C:\" followed by a folder name, so that the folder has exactly `length` characters.
std::wstring folder_of_length(std::size_t length)
{
    return L"C:\\" + std::wstring(length - 3, L'f');
}

TEST(AgentCommandLineTest, QuotesAgentPathAndKeepsFolder)
{
    const auto agent = AgentCommandLine::from_module_path(L"C:\\Program Files\\Quorvel\\svc.exe");
    ASSERT_TRUE(agent.has_value());
    EXPECT_EQ(agent->application_path(), L"C:\\Program Files\\Quorvel\\R17_Remote_Agent.exe");
    EXPECT_EQ(agent->command_line(),
        L"\"C:\\Program Files\\Quorvel\\R17_Remote_Agent.exe\" --system-agent");
    EXPECT_EQ(agent->directory(), L"C:\\Program Files\\Quorvel");
}

TEST(AgentCommandLineTest, PathLimits)
{
    const std::wstring agent_suffix = L"\\R17_Remote_Agent.exe"; // 21 characters
    struct Row
    {
        const char *what;
        std::wstring module_path;
        bool accepted;
    };
    const Row rows[] = {
        {"empty: the query failed", L"", false},
        {"no backslash", L"service-host.exe", false},
        {"259 characters, short folder", L"C:\\" + std::wstring(256, L'n'), true},
        {"260 characters: the path was cut", L"C:\\" + std::wstring(257, L'n'), false},
        {"agent path of 259", folder_of_length(259 - 21) + L"\\s.exe", true},
        {"agent path of 260", folder_of_length(260 - 21) + L"\\s.exe", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const std::optional<AgentCommandLine> agent =
            AgentCommandLine::from_module_path(row.module_path);
        ASSERT_EQ(agent.has_value(), row.accepted);
        if (!agent)
            continue;
        const std::wstring folder = row.module_path.substr(0, row.module_path.rfind(L'\\'));
        EXPECT_EQ(agent->directory(), folder);
        EXPECT_EQ(agent->application_path(), folder + agent_suffix);
        EXPECT_EQ(agent->command_line(), L"\"" + folder + agent_suffix + L"\" --system-agent");
        EXPECT_LE(agent->command_line().size(), 323u);
    }
}

} // namespace
