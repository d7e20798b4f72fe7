#pragma once
// FakeServicePlatform - a scripted service platform with a fake clock. It records every call
// that matters in `calls`, in order, so tests can check what happened and in which order.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "service/service_platform.h"

struct FakeLaunch
{
    std::uint64_t time = 0;
    std::uint32_t session = 0;
    std::wstring application_path;
    std::wstring command_line;
    std::wstring directory;
};

class FakeServicePlatform : public service_host::ServicePlatform
{
public:
    // Script.
    std::uint64_t now = 0;
    std::uint32_t session = 1;
    std::wstring module_path = L"C:\\Program Files\\Quorvel\\service-host.exe";
    bool launch_succeeds = true;
    /// How many termination attempts fail before one succeeds.
    int terminations_refused = 0;
    service_host::EventSetup event_setup{true, 0};
    /// Results of the loop's waits; when they run out the wait reports stop.
    std::deque<service_host::WakeReason> wakes;

    // Observed state.
    bool agent_running = false;
    bool agent_held = false;
    int launch_attempts = 0;
    std::vector<FakeLaunch> launches;
    std::vector<service_host::ServiceStatus> reports;
    std::vector<std::string> calls;

    /// The held agent ends by itself.
    void end_agent() { agent_running = false; }

    service_host::EventSetup create_events() override;
    std::uint32_t active_console_session() override { return session; }
    std::uint64_t now_ms() override { return now; }
    std::wstring module_file_name() override;
    bool launch_agent(const service_host::AgentCommandLine &agent, std::uint32_t session) override;
    service_host::AgentPoll poll_agent() override;
    bool terminate_agent(std::uint32_t wait_ms) override;
    void release_agent() override;
    service_host::WakeReason wait_for_events(std::uint32_t timeout_ms) override;
    void send_sas() override;
    void report_status(const service_host::ServiceStatus &status) override;
    void set_stop_event() override;
    void set_session_change_event() override;
};
