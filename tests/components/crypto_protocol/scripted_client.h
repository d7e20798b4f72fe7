// ScriptedClient - a client for attack tests: it logs in by the book up to the password
// exchange and then answers the host's offer with whatever the test makes of it, which a
// real client never would.
#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

#include "components/crypto_protocol.h"

namespace crypto_protocol {
struct PakeOffer;
}

class ScriptedClient
{
public:
    /// The PakeReply payload to send for the host's offer; no value closes the connection
    /// without an answer.
    using ReplyMaker = std::function<std::optional<QByteArray>(const crypto_protocol::PakeOffer &)>;

    /// Takes ownership of fd.
    ScriptedClient(
        socket_platform::NativeSocket fd, const crypto_protocol::DeviceIdentity &identity);
    ~ScriptedClient();

    /// Runs the login with the made-up reply. Returns the host's refusal reason, or
    /// ConnectionLost when the host closed without one, or Other when the host accepted.
    crypto_protocol::ErrorReason run(const ReplyMaker &make_reply);

    /// The reply of a client that knows password but sends pA = w·M (no secret share of its
    /// own) for every offered secret, with a random confirmation.
    static QByteArray blinding_only_reply(
        const crypto_protocol::PakeOffer &offer, const QString &password);

private:
    int m_fd;
    const crypto_protocol::DeviceIdentity &m_identity;
};
