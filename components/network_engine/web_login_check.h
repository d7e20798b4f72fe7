// WebLoginCheck - the password check of the local web console: the session or the unattended
// password against the host's own verifiers, compared in constant time, and audited. It is
// charged to the host server's own limiter under the same rules as the channel's logins: per
// browser address with a growing lock-out (kept apart from the channel's logins from the same
// address), and against the same overall budget, past which a check waits first. Checks run
// one at a time.
#pragma once

#include <chrono>
#include <mutex>

#include <QString>

#include "components/crypto_protocol.h"
#include "components/network_engine/login_rate_limiter.h"

namespace network_engine {

class R17HostServer;

class WebLoginCheck
{
public:
    /// Longest password looked at; anything longer is wrong without a check.
    static constexpr int MAX_PASSWORD_CHARS = 256;

    explicit WebLoginCheck(R17HostServer &host);

    /// KeyLocked: this machine admits only the device that prepared it, never a password.
    enum class Outcome { Accepted, Refused, Locked, KeyLocked };
    struct Result
    {
        Outcome outcome = Outcome::Refused;
        crypto_protocol::MatchedSecret matched = crypto_protocol::MatchedSecret::None;
        /// While locked: how long until the next attempt is taken.
        std::chrono::seconds retry_after{0};
    };
    Result check(const QString &peer_ip, const QString &password);

private:
    crypto_protocol::MatchedSecret match(const QString &password) const;

    R17HostServer &m_host;
    std::mutex m_mutex;
};

} // namespace network_engine
