#include "tests/app/launch/scripted_connector.h"

using crypto_protocol::ErrorReason;
using crypto_protocol::SecurityError;

crypto_protocol::ChannelPtr ScriptedConnector::operator()(const network_engine::ConnectRequest &r)
{
    requests.append(r);
    r.status_callback(QStringLiteral("Bağlanılıyor: ") + r.target_input);
    if (during_connect)
        during_connect();
    if (fail_text)
        throw SecurityError(fail_reason, *fail_text);
    if (!skip_trust) {
        if (r.expected_fingerprint) {
            if (*r.expected_fingerprint != peer_fp)
                throw SecurityError(
                    ErrorReason::FingerprintMismatch, QStringLiteral("Parmak izi eşleşmiyor."));
        } else if (!r.trust_callback(peer_id, peer_fp)) {
            throw SecurityError(
                ErrorReason::FingerprintRefused, QStringLiteral("Parmak izi onaylanmadı."));
        }
    }
    r.status_callback(QStringLiteral("Bağlantı kuruldu"));
    channel = std::make_shared<PeerChannel>();
    channel->set_peer_device_id(peer_id);
    channel->fingerprint = peer_fp;
    channel->set_peer_name(peer_name);
    channel->set_session_mode(granted_mode);
    return channel;
}

std::function<crypto_protocol::ChannelPtr(const network_engine::ConnectRequest &)>
ScriptedConnector::fn()
{
    return [this](const network_engine::ConnectRequest &r) {
        return (*this)(r);
    };
}
