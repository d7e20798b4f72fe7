#pragma once
// AgentSupervisor - keeps the access agent running in the active console session: starts it,
// restarts it with a growing delay when it exits, and moves it when the console session changes.
// Lives on the service thread; nothing of it is shared.

#include <cstdint>

#include "service/service_constants.h"

namespace service_host {

class ServicePlatform;

class AgentSupervisor
{
public:
    explicit AgentSupervisor(ServicePlatform &platform);

    /// One pass of supervision: poll the agent, then start or move it when due.
    void supervise();
    /// Terminates a running agent and forgets it. False when it could not be terminated: it is
    /// then still held, so no second agent is started beside it.
    bool stop_agent_process();

    bool agent_known() const { return m_agent_known; }
    std::uint32_t agent_session_id() const { return m_agent_session_id; }
    std::uint32_t restart_backoff() const { return m_restart_backoff; }
    std::uint64_t next_launch_time() const { return m_next_launch_time; }

private:
    void _on_agent_ended();
    void _move_agent_to(std::uint32_t session);
    void _launch_step(std::uint32_t session);
    bool _launch_agent_in_session(std::uint32_t session);

    ServicePlatform &m_platform;
    bool m_agent_known = false;
    std::uint32_t m_agent_session_id = NO_CONSOLE_SESSION;
    std::uint32_t m_restart_backoff = INITIAL_RESTART_BACKOFF_MS;
    std::uint64_t m_next_launch_time = 0;
    std::uint64_t m_last_launch_time = 0;
};

} // namespace service_host
