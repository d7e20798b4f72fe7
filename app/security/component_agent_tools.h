// ComponentAgentTools - AgentTools answered by the r17_remote_agent component itself.
#pragma once

#include "app/security/agent_tools.h"

class ComponentAgentTools : public AgentTools
{
public:
    std::pair<bool, QString> check_local_autostart_status() override;
    std::pair<bool, QString> install_local_autostart_service() override;
    std::pair<bool, QString> uninstall_local_autostart_service() override;
    r17_remote_agent::AgentBundleResult build_remote_agent_bundle(
        const r17_remote_agent::AgentBundleRequest &request) override;
};
