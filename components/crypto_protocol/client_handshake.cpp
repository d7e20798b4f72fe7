#include "components/crypto_protocol/client_handshake.h"

#include <memory>
#include <vector>

#include "components/crypto_protocol/crypto_primitives.h"
#include "components/crypto_protocol/error_texts.h"
#include "components/crypto_protocol/handshake_messages.h"
#include "components/crypto_protocol/identity_signer.h"
#include "components/crypto_protocol/key_schedule.h"
#include "components/crypto_protocol/sealed_socket_channel.h"
#include "components/crypto_protocol/spake2.h"

namespace crypto_protocol {

namespace {

// The host asks its user; the client waits that long plus room for the network.
constexpr auto ADMISSION_WAIT = std::chrono::seconds(APPROVAL_TIMEOUT_SECS + 15);

} // namespace

ChannelPtr open_client_channel(socket_platform::NativeSocket fd, const ClientLoginOptions &options)
{
    ClientHandshake handshake(fd, options);
    return handshake.run();
}

ClientHandshake::ClientHandshake(
    socket_platform::NativeSocket fd, const ClientLoginOptions &options)
    : m_link(fd)
    , m_options(options)
{
}

ChannelPtr ClientHandshake::run()
{
    if (!m_options.identity)
        throw SecurityError(ErrorReason::Other, QStringLiteral("Cihaz kimliği verilmedi."));
    // Any failure leaves through here: the link's destructor closes the socket.
    exchange_hellos();
    check_host_trust();
    send_client_auth();
    prove_password();
    return request_admission();
}

void ClientHandshake::exchange_hellos()
{
    m_link.set_timeout(m_options.handshake_timeout);
    const EphemeralKey eph = EphemeralKey::generate();
    ClientHello hello{eph.public_key, random_bytes(32)};
    m_link.send_plain(hello.encode());

    const ServerHello server = ServerHello::parse(m_link.recv_plain());
    m_transcript = transcript_hash(hello, server);
    if (!IdentitySigner::verify(
            server.identity_key, server_signed_message(m_transcript), server.signature))
        throw bad_signature_error();
    m_host_key = server.identity_key;
    m_host_device_id = IdentitySigner::device_id_for(m_host_key);
    m_host_fingerprint = IdentitySigner::fingerprint_for(m_host_key);

    const QByteArray shared = eph.agree(server.ephemeral);
    m_link.install_keys(
        client_to_server_key(shared, m_transcript), server_to_client_key(shared, m_transcript));
}

void ClientHandshake::check_host_trust()
{
    // Decided before anything of ours, password material included, goes out: a host we do
    // not trust learns nothing but our ephemeral key.
    if (m_options.expected_fingerprint) {
        if (*m_options.expected_fingerprint != m_host_fingerprint)
            throw security_error(ErrorReason::FingerprintMismatch);
        return;
    }
    if (!m_options.trust_callback
        || !m_options.trust_callback(m_host_device_id, m_host_fingerprint))
        throw security_error(ErrorReason::FingerprintRefused);
}

void ClientHandshake::send_client_auth()
{
    // The user may have taken a while to answer; the next steps get a fresh bound.
    m_link.set_timeout(m_options.handshake_timeout);
    const DeviceIdentity &identity = *m_options.identity;
    ClientAuth auth{IdentitySigner::public_key(identity),
        IdentitySigner::sign(identity, client_signed_message(m_transcript))};
    m_link.send_record(REC_CLIENT_AUTH, auth.encode());
}

void ClientHandshake::prove_password()
{
    const PakeOffer offer = PakeOffer::parse(m_link.expect_record(REC_PAKE_OFFER, true));
    const QByteArray own_key = IdentitySigner::public_key(*m_options.identity);
    const QByteArray password = m_options.password.toUtf8();

    // One exchange per secret the host offers: the typed password may be either of them.
    std::vector<std::unique_ptr<Spake2>> exchanges;
    PakeReply reply;
    for (const PakeSlot &slot : offer.secrets) {
        const QByteArray verifier = pbkdf2_sha256(password, slot.salt, slot.iterations);
        auto spake = std::make_unique<Spake2>(
            Spake2::Role::Client, verifier, own_key, m_host_key, m_transcript + char(slot.secret));
        spake->finish(slot.element);
        reply.answers.append(PakeAnswer{spake->message(), spake->confirmation()});
        exchanges.push_back(std::move(spake));
    }
    m_link.send_record(REC_PAKE_REPLY, reply.encode());

    const PakeResult result = PakeResult::parse(m_link.expect_record(REC_PAKE_RESULT, true));
    for (int i = 0; i < offer.secrets.size(); ++i) {
        if (offer.secrets.at(i).secret == result.secret) {
            if (!exchanges.at(size_t(i))->peer_confirmation_valid(result.confirmation))
                break;
            return;
        }
    }
    throw bad_host_confirmation_error();
}

ChannelPtr ClientHandshake::request_admission()
{
    const QString mode =
        m_options.requested_mode.isEmpty() ? QStringLiteral("full") : m_options.requested_mode;
    if (!is_session_mode(mode))
        throw SecurityError(ErrorReason::Other, QStringLiteral("Geçersiz oturum kipi."));
    m_link.send_record(
        REC_CLIENT_INFO, ClientInfo{m_options.identity->device_name(), mode}.encode());

    m_link.set_timeout(ADMISSION_WAIT);
    const Admission admission = Admission::parse(m_link.expect_record(REC_ADMISSION, true));
    PeerInfo peer;
    peer.device_id = m_host_device_id;
    peer.fingerprint = m_host_fingerprint;
    peer.name = admission.host_name;
    peer.session_mode = admission.granted_mode;
    return m_link.open_channel(peer);
}

} // namespace crypto_protocol
