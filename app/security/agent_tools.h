// AgentTools - the agent-tools component as the setup page calls it: packages for far
// machines and this machine's autostart. The page is given the component's own; tests give
// a recording fake.
#pragma once

#include <utility>

#include <QString>

#include "components/r17_remote_agent.h"

class AgentTools
{
public:
    virtual ~AgentTools() = default;

    virtual std::pair<bool, QString> check_local_autostart_status() = 0;
    virtual std::pair<bool, QString> install_local_autostart_service() = 0;
    virtual std::pair<bool, QString> uninstall_local_autostart_service() = 0;
    virtual r17_remote_agent::AgentBundleResult build_remote_agent_bundle(
        const r17_remote_agent::AgentBundleRequest &request) = 0;
};
