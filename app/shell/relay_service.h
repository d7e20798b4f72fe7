// RelayService - the loopback relay server as the shell drives it.
#pragma once

class RelayService
{
public:
    virtual ~RelayService() = default;

    /// Returns the bound port; throws crypto_protocol::SecurityError.
    virtual int start() = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;
    /// The bound port while running, else the configured one.
    virtual int port() const = 0;
};
