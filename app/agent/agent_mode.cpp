#include "app/agent/agent_mode.h"

#include <cstdio>
#include <cstring>

#include <QApplication>

#include "app/agent/agent_tray.h"
#include "app/agent/system_agent.h"
#include "app/shell/engine_service_factory.h"
#include "app/shell/host_service.h"
#include "components/crypto_protocol.h"

bool AgentMode::requested(int argc, char **argv)
{
    return argc == 2 && std::strcmp(argv[1], "--system-agent") == 0;
}

int AgentMode::run()
{
    // Chat windows come and go; the agent stays until it is stopped.
    QApplication::setQuitOnLastWindowClosed(false);
    EngineServiceFactory factory;
    SystemAgent agent(factory, AgentPlace::for_this_system());
    if (!agent.start()) {
        std::fprintf(stderr, "%s\n", agent.error().toUtf8().constData());
        return agent.already_running() ? EXIT_ALREADY_RUNNING : EXIT_FAILED;
    }
    HostService *host = agent.host();
    AgentTray tray(agent.identity()->device_id(), [host] {
        return int(host->active_sessions().size());
    });
    // Quitting the event loop (a termination request) stops the servers while Qt still runs.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &agent, &SystemAgent::stop);
    return QApplication::exec();
}
