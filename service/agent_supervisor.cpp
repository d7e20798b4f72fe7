#include "service/agent_supervisor.h"

#include <algorithm>
#include <optional>

#include "service/agent_command_line.h"
#include "service/service_platform.h"

namespace service_host {

AgentSupervisor::AgentSupervisor(ServicePlatform &platform)
    : m_platform(platform)
{
}

void AgentSupervisor::supervise()
{
    const std::uint32_t session = m_platform.active_console_session();
    if (m_agent_known) {
        if (m_platform.poll_agent() == AgentPoll::Running) {
            // With no console session attached the agent is left alone: it may be serving the
            // session that is about to come back.
            if (session != NO_CONSOLE_SESSION && session != m_agent_session_id)
                _move_agent_to(session);
        } else {
            _on_agent_ended();
        }
    }
    if (!m_agent_known && session != NO_CONSOLE_SESSION
        && m_platform.now_ms() >= m_next_launch_time)
        _launch_step(session);
}

bool AgentSupervisor::stop_agent_process()
{
    if (m_agent_known && m_platform.poll_agent() == AgentPoll::Running
        && !m_platform.terminate_agent(TERMINATE_WAIT_MS))
        return false;
    if (m_agent_known)
        m_platform.release_agent();
    m_agent_known = false;
    m_agent_session_id = NO_CONSOLE_SESSION;
    return true;
}

void AgentSupervisor::_on_agent_ended()
{
    const std::uint64_t now = m_platform.now_ms();
    const std::uint64_t run_time = now - m_last_launch_time;
    m_restart_backoff = run_time > LONGEST_SHORT_RUN_MS
        ? INITIAL_RESTART_BACKOFF_MS
        : std::min(m_restart_backoff * 2, MAX_RESTART_BACKOFF_MS);
    m_next_launch_time = now + m_restart_backoff;
    stop_agent_process();
}

void AgentSupervisor::_move_agent_to(std::uint32_t session)
{
    // An agent that outlives its termination stays held and is tried again next pass.
    if (!stop_agent_process())
        return;
    m_restart_backoff = INITIAL_RESTART_BACKOFF_MS;
    m_next_launch_time = 0;
    _launch_step(session);
}

void AgentSupervisor::_launch_step(std::uint32_t session)
{
    m_last_launch_time = m_platform.now_ms();
    if (!_launch_agent_in_session(session))
        m_next_launch_time = m_last_launch_time + LAUNCH_RETRY_MS;
}

bool AgentSupervisor::_launch_agent_in_session(std::uint32_t session)
{
    const std::optional<AgentCommandLine> agent =
        AgentCommandLine::from_module_path(m_platform.module_file_name());
    if (!agent || !m_platform.launch_agent(*agent, session))
        return false;
    m_agent_known = true;
    m_agent_session_id = session;
    return true;
}

} // namespace service_host
