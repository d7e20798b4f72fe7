#pragma once
// ServicePlatform - what the supervision core needs of the operating system: the service
// status, the three events, the console session, the agent process, the clock and Ctrl+Alt+Del.
// The Win32 adapter implements it on Windows; tests use a scripted fake with a fake clock.

#include <cstdint>
#include <string>

namespace service_host {

class AgentCommandLine;

enum class ServiceState : std::uint32_t {
    Stopped = 1,
    StartPending = 2,
    StopPending = 3,
    Running = 4,
};

/// One status report; the service type is always own-process and the adapter adds it.
struct ServiceStatus
{
    ServiceState state = ServiceState::Stopped;
    std::uint32_t controls_accepted = 0;
    std::uint32_t win32_exit_code = 0;
    std::uint32_t wait_hint_ms = 0;

    bool operator==(const ServiceStatus &other) const
    {
        return state == other.state && controls_accepted == other.controls_accepted
            && win32_exit_code == other.win32_exit_code && wait_hint_ms == other.wait_hint_ms;
    }
};

/// Outcome of creating the stop, session-change and SAS events.
struct EventSetup
{
    bool ok = false;
    /// The thread's last error when `ok` is false.
    std::uint32_t last_error = 0;
};

/// A failed poll counts as ended: the handle is of no further use then.
enum class AgentPoll { Running, Ended };

/// Which event ended a wait; a time-out and any failed wait are both `Timeout`.
enum class WakeReason { Stop, SessionChange, Sas, Timeout };

class ServicePlatform
{
public:
    virtual ~ServicePlatform() = default;

    // Service thread.
    virtual EventSetup create_events() = 0;
    virtual std::uint32_t active_console_session() = 0;
    /// Milliseconds of a monotonic 64-bit tick count.
    virtual std::uint64_t now_ms() = 0;
    /// This program's path as the module-name query gave it, cut to its returned length.
    virtual std::wstring module_file_name() = 0;
    /// Starts the agent in the session under the service's own account; keeps its handles.
    virtual bool launch_agent(const AgentCommandLine &agent, std::uint32_t session) = 0;
    /// Only called while an agent is held.
    virtual AgentPoll poll_agent() = 0;
    /// Terminates the held agent with exit code 0; true when it ended within the wait.
    virtual bool terminate_agent(std::uint32_t wait_ms) = 0;
    /// Closes the held agent's handles.
    virtual void release_agent() = 0;
    /// Waits for stop, session change or SAS, in that order of precedence.
    virtual WakeReason wait_for_events(std::uint32_t timeout_ms) = 0;
    /// Sends Ctrl+Alt+Del as a service; a missing library or function is ignored.
    virtual void send_sas() = 0;

    // Service thread and dispatcher thread; the stop event orders the two writers.
    virtual void report_status(const ServiceStatus &status) = 0;

    // Dispatcher thread.
    virtual void set_stop_event() = 0;
    virtual void set_session_change_event() = 0;
};

} // namespace service_host
