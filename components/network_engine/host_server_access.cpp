// What the local web console reads of the host server beside its public policy.
#include "components/network_engine.h"
#include "components/network_engine/host_server_state.h"

namespace network_engine {

crypto_protocol::DeviceIdentity &R17HostServer::identity() const
{
    return m_state->identity;
}

AuditLogger &R17HostServer::audit() const
{
    return m_state->audit;
}

LoginRateLimiter &R17HostServer::login_limiter() const
{
    return m_state->limiter;
}

} // namespace network_engine
