// ClientHandshake - the client end of a login, step by step: hellos and key agreement, the
// host's signature and the trust decision, the client's signature, the password exchange,
// the client's request and the wait for admission. Runs on the caller's thread.
#pragma once

#include <QByteArray>
#include <QString>

#include "components/crypto_protocol.h"
#include "components/crypto_protocol/handshake_link.h"

namespace crypto_protocol {

class ClientHandshake
{
public:
    ClientHandshake(socket_platform::NativeSocket fd, const ClientLoginOptions &options);
    ChannelPtr run();

private:
    void exchange_hellos();
    void check_host_trust();
    void send_client_auth();
    void prove_password();
    ChannelPtr request_admission();

    HandshakeLink m_link;
    const ClientLoginOptions &m_options;
    QByteArray m_transcript;
    QByteArray m_host_key;
    QString m_host_device_id;
    QString m_host_fingerprint;
};

} // namespace crypto_protocol
