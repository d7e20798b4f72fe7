#include "tests/service/fake_service_platform.h"

#include <stdexcept>

#include "service/agent_command_line.h"

using service_host::AgentPoll;
using service_host::ServiceState;
using service_host::WakeReason;

namespace {

std::string state_name(ServiceState state)
{
    switch (state) {
    case ServiceState::Stopped:
        return "Stopped";
    case ServiceState::StartPending:
        return "StartPending";
    case ServiceState::StopPending:
        return "StopPending";
    case ServiceState::Running:
        return "Running";
    }
    return "?";
}

} // namespace

service_host::EventSetup FakeServicePlatform::create_events()
{
    calls.push_back("create_events");
    return event_setup;
}

std::wstring FakeServicePlatform::module_file_name()
{
    // Every launch attempt starts by asking for the program's path.
    ++launch_attempts;
    return module_path;
}

bool FakeServicePlatform::launch_agent(
    const service_host::AgentCommandLine &agent, std::uint32_t session_id)
{
    // Catches a core that would start a second agent beside one it still holds.
    if (agent_held)
        throw std::logic_error("launch while an agent is held");
    calls.push_back("launch " + std::to_string(session_id));
    if (!launch_succeeds)
        return false;
    launches.push_back(
        {now, session_id, agent.application_path(), agent.command_line(), agent.directory()});
    agent_running = true;
    agent_held = true;
    return true;
}

AgentPoll FakeServicePlatform::poll_agent()
{
    if (!agent_held)
        throw std::logic_error("poll without an agent");
    return agent_running ? AgentPoll::Running : AgentPoll::Ended;
}

bool FakeServicePlatform::terminate_agent(std::uint32_t wait_ms)
{
    calls.push_back("terminate " + std::to_string(wait_ms));
    if (terminations_refused > 0) {
        --terminations_refused;
        return false;
    }
    agent_running = false;
    return true;
}

void FakeServicePlatform::release_agent()
{
    if (!agent_held)
        throw std::logic_error("release without an agent");
    calls.push_back("release");
    agent_held = false;
}

WakeReason FakeServicePlatform::wait_for_events(std::uint32_t timeout_ms)
{
    calls.push_back("wait " + std::to_string(timeout_ms));
    if (wakes.empty())
        return WakeReason::Stop;
    const WakeReason wake = wakes.front();
    wakes.pop_front();
    if (wake == WakeReason::Timeout)
        now += timeout_ms;
    return wake;
}

void FakeServicePlatform::send_sas()
{
    calls.push_back("send_sas");
}

void FakeServicePlatform::report_status(const service_host::ServiceStatus &status)
{
    reports.push_back(status);
    calls.push_back("report " + state_name(status.state));
}

void FakeServicePlatform::set_stop_event()
{
    calls.push_back("set_stop_event");
}

void FakeServicePlatform::set_session_change_event()
{
    calls.push_back("set_session_change_event");
}
