#pragma once
// Win32ServicePlatform - the service host's platform on Windows: status reports to the service
// control manager, the three events, the console session, the agent process moved into that
// session, and SendSAS of "sas.dll". Built only for Windows.

#include <atomic>

#include <windows.h>

#include "service/service_platform.h"

namespace service_host {

class Win32ServicePlatform final : public ServicePlatform
{
public:
    Win32ServicePlatform() = default;
    Win32ServicePlatform(const Win32ServicePlatform &) = delete;
    Win32ServicePlatform &operator=(const Win32ServicePlatform &) = delete;

    /// Set on the service thread once the control handler is registered, before any report.
    void set_status_handle(SERVICE_STATUS_HANDLE handle) { m_status_handle = handle; }

    EventSetup create_events() override;
    std::uint32_t active_console_session() override;
    std::uint64_t now_ms() override;
    std::wstring module_file_name() override;
    bool launch_agent(const AgentCommandLine &agent, std::uint32_t session) override;
    AgentPoll poll_agent() override;
    bool terminate_agent(std::uint32_t wait_ms) override;
    void release_agent() override;
    WakeReason wait_for_events(std::uint32_t timeout_ms) override;
    void send_sas() override;
    void report_status(const ServiceStatus &status) override;
    void set_stop_event() override;
    void set_session_change_event() override;

private:
    bool _create_agent_process(const AgentCommandLine &agent, HANDLE token, void *environment);

    // The handles are never closed: the control handler may run on the dispatcher thread until
    // the process ends.
    std::atomic<SERVICE_STATUS_HANDLE> m_status_handle{nullptr};
    HANDLE m_stop_event = nullptr;
    HANDLE m_session_change_event = nullptr;
    HANDLE m_sas_event = nullptr;
    PROCESS_INFORMATION m_agent{};
};

} // namespace service_host
