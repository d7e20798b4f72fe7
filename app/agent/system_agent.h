// SystemAgent - this machine served without a window: the access agent that the "Quorvel"
// service keeps running (and that "--system-agent" starts elsewhere). It takes its place
// (one agent per place), the preset an installer handed over, the identity and audit log
// kept there, and serves incoming operators with the host server (and its relay link) and
// LAN discovery. Nobody is asked to approve: only the unattended password, which only the
// package or this machine's own settings can set, lets an operator in. It leaves its status
// for the installer, who reads it out to the operator. GUI thread.
#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QStringList>

#include "app/agent/agent_place.h"

class HostDesktopBridge;
class HostService;
class LanService;
class ServiceFactory;
class SingleInstanceLock;

namespace crypto_protocol {
class DeviceIdentity;
}
namespace network_engine {
class AuditLogger;
}

/// File names in the agent's place.
inline constexpr char AGENT_LOCK_FILE[] = "agent.lock";
inline constexpr char AGENT_STATUS_FILE[] = "agent_status.txt";

class SystemAgent : public QObject
{
    Q_OBJECT
public:
    SystemAgent(ServiceFactory &factory, AgentPlace place, QObject *parent = nullptr);
    ~SystemAgent() override;

    /// Starts serving. False with error() when the place is not usable, another agent holds
    /// it (already_running()), or a server cannot start; nothing then keeps running.
    bool start();
    /// Stops the servers and gives the place up. Once; also run by the destructor.
    void stop() noexcept;

    QString error() const { return m_error; }
    bool already_running() const { return m_already_running; }
    /// Why the handed-over preset was refused, when it was.
    std::optional<QString> preset_refusal() const { return m_preset_refusal; }
    int bound_port() const { return m_bound_port; }
    /// Null before start and after a failed one.
    crypto_protocol::DeviceIdentity *identity() const { return m_identity.get(); }
    HostService *host() const { return m_host.get(); }
    const AgentPlace &place() const { return m_place; }

    /// What the status file holds: an error first when there is one, the settings, the
    /// listen port, the device ID and fingerprint.
    QStringList status_lines() const;

private:
    bool _start();
    bool _take_place();
    void _take_handed_over_preset();
    void _start_servers();
    void _write_status() const;

    ServiceFactory &m_factory;
    AgentPlace m_place;
    std::unique_ptr<SingleInstanceLock> m_lock;
    std::unique_ptr<crypto_protocol::DeviceIdentity> m_identity;
    std::unique_ptr<network_engine::AuditLogger> m_audit;
    std::unique_ptr<HostService> m_host;
    std::unique_ptr<LanService> m_lan;
    HostDesktopBridge *m_bridge = nullptr;
    std::optional<QString> m_preset_refusal;
    QString m_error;
    bool m_already_running = false;
    int m_bound_port = 0;
    bool m_stopped = false;
};
