#include "app/security/component_agent_tools.h"

std::pair<bool, QString> ComponentAgentTools::check_local_autostart_status()
{
    return r17_remote_agent::check_local_autostart_status();
}

std::pair<bool, QString> ComponentAgentTools::install_local_autostart_service()
{
    return r17_remote_agent::install_local_autostart_service();
}

std::pair<bool, QString> ComponentAgentTools::uninstall_local_autostart_service()
{
    return r17_remote_agent::uninstall_local_autostart_service();
}

r17_remote_agent::AgentBundleResult ComponentAgentTools::build_remote_agent_bundle(
    const r17_remote_agent::AgentBundleRequest &request)
{
    return r17_remote_agent::build_remote_agent_bundle(request);
}
