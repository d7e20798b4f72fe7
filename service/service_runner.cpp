#include "service/service_runner.h"

#include "service/agent_supervisor.h"
#include "service/service_constants.h"
#include "service/service_platform.h"

namespace service_host {

ServiceRunner::ServiceRunner(ServicePlatform &platform)
    : m_platform(platform)
{
}

void ServiceRunner::run()
{
    m_platform.report_status({ServiceState::StartPending, 0, 0, PENDING_WAIT_HINT_MS});
    const EventSetup events = m_platform.create_events();
    if (!events.ok) {
        // The events already made stay open: the process ends right after this report.
        m_platform.report_status({ServiceState::Stopped, 0, events.last_error, 0});
        return;
    }
    m_platform.report_status({ServiceState::Running, ACCEPTED_WHILE_RUNNING, 0, 0});
    _supervise_until_stopped();
}

void ServiceRunner::_supervise_until_stopped()
{
    AgentSupervisor supervisor(m_platform);
    for (;;) {
        supervisor.supervise();
        switch (m_platform.wait_for_events(LOOP_WAIT_MS)) {
        case WakeReason::Stop:
            // The agent goes first, so nothing of the service outlives the stopped report
            // except an agent that refused to end.
            supervisor.stop_agent_process();
            m_platform.report_status({ServiceState::Stopped, 0, 0, 0});
            return;
        case WakeReason::Sas:
            m_platform.send_sas();
            break;
        case WakeReason::SessionChange:
        case WakeReason::Timeout:
            break;
        }
    }
}

} // namespace service_host
