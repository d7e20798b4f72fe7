// LanService - LAN discovery as the shell and the pages drive it.
#pragma once

#include <QVector>

#include "components/network_engine.h"

class LanService
{
public:
    virtual ~LanService() = default;

    /// Throws crypto_protocol::SecurityError when the discovery port cannot be bound.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;
    /// The port announced to peers, when the host server bound another than the identity's.
    virtual void set_announced_port(int port) = 0;
    virtual void broadcast_now() = 0;
    virtual QVector<network_engine::LanPeer> get_active_peers() const = 0;
    /// The engine object for connect_to_remote_device; null in tests with a fake.
    virtual network_engine::R17LanDiscoveryService *engine() = 0;
};
