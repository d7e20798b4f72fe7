// The supervision pass against a scripted platform and clock: restart delays, launch retries,
// moving the agent between console sessions and an agent that refuses to end.

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "service/agent_supervisor.h"
#include "tests/service/fake_service_platform.h"

namespace {

using service_host::AgentSupervisor;

constexpr std::uint32_t NO_SESSION = 0xFFFFFFFFu;

class AgentSupervisorTest : public ::testing::Test
{
protected:
    /// Runs passes 1 ms apart until the launch attempts grow, at most `limit_ms`; returns the
    /// time that took.
    std::uint64_t ms_until_next_attempt(std::uint64_t limit_ms = 60000)
    {
        const int attempts = platform.launch_attempts;
        const std::uint64_t start = platform.now;
        while (platform.launch_attempts == attempts && platform.now - start <= limit_ms) {
            ++platform.now;
            supervisor.supervise();
        }
        return platform.now - start;
    }

    /// Lets the running agent live `run_ms`, ends it, and measures from the pass that notices
    /// the exit to the restart.
    std::uint64_t restart_delay_after_run(std::uint64_t run_ms)
    {
        platform.now += run_ms;
        platform.end_agent();
        supervisor.supervise();
        EXPECT_FALSE(supervisor.agent_known());
        return ms_until_next_attempt();
    }

    FakeServicePlatform platform;
    AgentSupervisor supervisor{platform};
};

TEST_F(AgentSupervisorTest, FirstPassWithSessionStartsAgentFromServiceFolder)
{
    platform.now = 123456;
    supervisor.supervise();
    ASSERT_EQ(platform.launches.size(), 1u);
    const FakeLaunch &launch = platform.launches.front();
    EXPECT_EQ(launch.session, 1u);
    EXPECT_EQ(launch.application_path, L"C:\\Program Files\\Quorvel\\R17_Remote_Agent.exe");
    EXPECT_EQ(launch.command_line,
        L"\"C:\\Program Files\\Quorvel\\R17_Remote_Agent.exe\" --system-agent");
    EXPECT_EQ(launch.directory, L"C:\\Program Files\\Quorvel");
    EXPECT_EQ(supervisor.agent_session_id(), 1u);

    // A running agent in the active session is left alone.
    platform.now += 50000;
    supervisor.supervise();
    EXPECT_EQ(platform.launches.size(), 1u);
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"launch 1"}));
}

TEST_F(AgentSupervisorTest, RestartDelaysGrowToThirtySecondsAndResetAfterLongRun)
{
    supervisor.supervise();
    ASSERT_EQ(platform.launches.size(), 1u);

    struct Row
    {
        std::uint64_t run_ms;
        std::uint64_t expected_delay_ms;
    };
    const Row rows[] = {
        {0, 2000},
        {0, 4000},
        {500, 8000},
        {0, 16000},
        {0, 30000},
        {0, 30000},
        {9999, 30000}, // 9999 ms is still a short run
        {10000, 1000}, // a run longer than 9999 ms resets the delay
        {0, 2000},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "run " << row.run_ms << " ms");
        EXPECT_EQ(restart_delay_after_run(row.run_ms), row.expected_delay_ms);
        EXPECT_TRUE(supervisor.agent_known());
    }
    EXPECT_EQ(platform.launches.size(), 1u + std::size(rows));
}

TEST_F(AgentSupervisorTest, FailedLaunchIsRetriedAfterFiveSecondsWhateverTheDelay)
{
    platform.launch_succeeds = false;
    supervisor.supervise();
    EXPECT_EQ(ms_until_next_attempt(), 5000u);
    platform.launch_succeeds = true;
    EXPECT_EQ(ms_until_next_attempt(), 5000u);
    ASSERT_TRUE(supervisor.agent_known());

    // A failed restart is retried 5000 ms later, not after the 8000 ms restart delay.
    restart_delay_after_run(0);
    restart_delay_after_run(0);
    platform.launch_succeeds = false;
    EXPECT_EQ(restart_delay_after_run(0), 8000u);
    EXPECT_FALSE(supervisor.agent_known());
    EXPECT_EQ(ms_until_next_attempt(), 5000u);
    platform.launch_succeeds = true;
    EXPECT_EQ(ms_until_next_attempt(), 5000u);
    EXPECT_TRUE(supervisor.agent_known());
    // The restart delay itself goes on from where it was.
    EXPECT_EQ(restart_delay_after_run(0), 16000u);
}

TEST_F(AgentSupervisorTest, UnusablePathFailsEveryLaunchAndIsRetriedEveryFiveSeconds)
{
    // The folder leaves no room for the agent's name in 259 characters.
    platform.module_path = L"C:\\" + std::wstring(240, L'd') + L"\\service-host.exe";
    supervisor.supervise();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ms_until_next_attempt(), 5000u);
    EXPECT_TRUE(platform.launches.empty());
    EXPECT_TRUE(platform.calls.empty()); // never reached the process call
}

TEST_F(AgentSupervisorTest, SessionChangeMovesAgentAtOnceAndResetsDelay)
{
    supervisor.supervise();
    restart_delay_after_run(0);
    restart_delay_after_run(0);
    ASSERT_EQ(supervisor.restart_backoff(), 4000u);
    platform.calls.clear();

    platform.session = 2;
    supervisor.supervise();
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"terminate 5000", "release", "launch 2"}));
    EXPECT_EQ(supervisor.agent_session_id(), 2u);
    EXPECT_EQ(supervisor.restart_backoff(), 1000u);
    EXPECT_EQ(restart_delay_after_run(0), 2000u);
}

TEST_F(AgentSupervisorTest, NoConsoleSessionStartsNothingAndLeavesRunningAgent)
{
    platform.session = NO_SESSION;
    for (int i = 0; i < 5; ++i) {
        platform.now += 1000;
        supervisor.supervise();
    }
    EXPECT_TRUE(platform.calls.empty());

    platform.session = 3;
    supervisor.supervise();
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"launch 3"}));

    platform.session = NO_SESSION;
    platform.now += 60000;
    supervisor.supervise();
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"launch 3"}));
    EXPECT_EQ(supervisor.agent_session_id(), 3u);
}

TEST_F(AgentSupervisorTest, AgentThatRefusesToEndIsKeptAndNoSecondOneStarts)
{
    supervisor.supervise();
    platform.calls.clear();
    platform.terminations_refused = 2;
    platform.session = 2;

    // The fake throws if a second agent were launched while the first is still held.
    supervisor.supervise();
    supervisor.supervise();
    EXPECT_TRUE(supervisor.agent_known());
    EXPECT_EQ(supervisor.agent_session_id(), 1u);
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"terminate 5000", "terminate 5000"}));

    supervisor.supervise();
    EXPECT_EQ(supervisor.agent_session_id(), 2u);
    EXPECT_EQ(platform.launches.size(), 2u);

    // Stopping: an agent that will not end stays held.
    platform.terminations_refused = 1;
    EXPECT_FALSE(supervisor.stop_agent_process());
    EXPECT_TRUE(platform.agent_held);
    EXPECT_TRUE(supervisor.stop_agent_process());
    EXPECT_FALSE(platform.agent_held);
    EXPECT_EQ(supervisor.agent_session_id(), NO_SESSION);
}

} // namespace
