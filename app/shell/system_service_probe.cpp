#include "app/shell/system_service_probe.h"

#include <exception>

#include "app/shell/service_factory.h"

SystemServiceProbe::SystemServiceProbe(ServiceFactory &factory)
    : m_factory(factory)
{
}

void SystemServiceProbe::probe()
{
    QString state;
    bool active = false;
    // An exception must not leave the worker thread; an unreadable state is not "running".
    try {
        state = m_factory.system_service_state();
        active = state == QLatin1String("running") && m_factory.system_service_active();
    } catch (const std::exception &e) {
        qWarning("Reading the system service's state failed: %s", e.what());
        state = QStringLiteral("unknown");
        active = false;
    }
    emit probed(state, active);
}
