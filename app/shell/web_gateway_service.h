// WebGatewayService - the local web console as the shell and the setup page drive it. One
// object per switch-on: made unstarted, started once, stopped once.
#pragma once

class WebGatewayService
{
public:
    virtual ~WebGatewayService() = default;

    /// Returns the bound port; throws crypto_protocol::SecurityError.
    virtual int start() = 0;
    /// Safe when not started.
    virtual void stop() = 0;
};
