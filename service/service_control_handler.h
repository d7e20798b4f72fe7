#pragma once
// ServiceControlHandler - answers the service control manager's requests on the dispatcher
// thread. It only reports stop pending and sets events; the service thread does the work.

#include <cstdint>

namespace service_host {

class ServicePlatform;

class ServiceControlHandler
{
public:
    explicit ServiceControlHandler(ServicePlatform &platform);

    /// Only the control code matters; the kind of a session change and its session are not
    /// looked at. Returns a Win32 result code.
    std::uint32_t handle(std::uint32_t control);

private:
    ServicePlatform &m_platform;
};

} // namespace service_host
