#include "service/service_control_handler.h"

#include "service/service_constants.h"
#include "service/service_platform.h"

namespace service_host {

ServiceControlHandler::ServiceControlHandler(ServicePlatform &platform)
    : m_platform(platform)
{
}

std::uint32_t ServiceControlHandler::handle(std::uint32_t control)
{
    switch (control) {
    case CONTROL_CODE_STOP:
    case CONTROL_CODE_SHUTDOWN:
        // Report before setting the event: once it is set the service thread may report
        // stopped, and a later stop-pending report would overwrite that.
        m_platform.report_status({ServiceState::StopPending, 0, 0, PENDING_WAIT_HINT_MS});
        m_platform.set_stop_event();
        return RESULT_SUCCESS;
    case CONTROL_CODE_INTERROGATE:
        return RESULT_SUCCESS;
    case CONTROL_CODE_SESSION_CHANGE:
        m_platform.set_session_change_event();
        return RESULT_SUCCESS;
    default:
        return RESULT_CALL_NOT_IMPLEMENTED;
    }
}

} // namespace service_host
