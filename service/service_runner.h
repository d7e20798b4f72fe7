#pragma once
// ServiceRunner - the service thread's life after the control handler is registered: start-up
// reports, the three events, the supervision loop and the final stopped report.

namespace service_host {

class ServicePlatform;

class ServiceRunner
{
public:
    explicit ServiceRunner(ServicePlatform &platform);

    /// Returns once the service has reported stopped.
    void run();

private:
    void _supervise_until_stopped();

    ServicePlatform &m_platform;
};

} // namespace service_host
