#include <memory>
#include <vector>

#include "components/crypto_protocol.h"
#include "components/crypto_protocol/crypto_primitives.h"
#include "components/crypto_protocol/error_texts.h"
#include "components/crypto_protocol/handshake_link.h"
#include "components/crypto_protocol/handshake_messages.h"
#include "components/crypto_protocol/identity_signer.h"
#include "components/crypto_protocol/key_schedule.h"
#include "components/crypto_protocol/sealed_socket_channel.h"
#include "components/crypto_protocol/session_secret_cache.h"
#include "components/crypto_protocol/spake2.h"

namespace crypto_protocol {

class HostLogin::Private
{
public:
    Private(socket_platform::NativeSocket fd, const DeviceIdentity &id, const QString &password,
        std::chrono::milliseconds timeout)
        : link(fd)
        , identity(id)
        , session_password(password)
        , handshake_timeout(timeout)
    {
    }

    void exchange_hellos();
    void read_client_auth();
    PakeOffer offer_secrets();
    MatchedSecret check_reply(const PakeOffer &offer);

    HandshakeLink link;
    const DeviceIdentity &identity;
    QString session_password;
    std::chrono::milliseconds handshake_timeout;
    QByteArray transcript;
    QByteArray client_key;
    QString client_device_id;
    QString client_fingerprint;
    LoginRequest request;
    std::vector<std::unique_ptr<Spake2>> exchanges;
    bool offer_session = true;
    bool offer_unattended = true;
    ErrorReason mismatch = ErrorReason::WrongPassword;
    bool authenticated = false;
    bool finished = false;
};

void HostLogin::Private::exchange_hellos()
{
    link.set_timeout(handshake_timeout);
    const ClientHello hello = ClientHello::parse(link.recv_plain());
    const EphemeralKey eph = EphemeralKey::generate();
    ServerHello server{eph.public_key, random_bytes(32), IdentitySigner::public_key(identity), {}};
    transcript = transcript_hash(hello, server);
    server.signature = IdentitySigner::sign(identity, server_signed_message(transcript));
    const QByteArray shared = eph.agree(hello.ephemeral);
    link.send_plain(server.encode());
    link.install_keys(
        server_to_client_key(shared, transcript), client_to_server_key(shared, transcript));
}

void HostLogin::Private::read_client_auth()
{
    // The client's user may be comparing our fingerprint now. We do not hold the connection
    // open for a person: a client whose user answers late reconnects with the answer.
    link.set_timeout(handshake_timeout);
    const ClientAuth auth = ClientAuth::parse(link.expect_record(REC_CLIENT_AUTH, false));
    if (!IdentitySigner::verify(
            auth.identity_key, client_signed_message(transcript), auth.signature))
        throw bad_signature_error();
    client_key = auth.identity_key;
    client_device_id = IdentitySigner::device_id_for(client_key);
    client_fingerprint = IdentitySigner::fingerprint_for(client_key);
}

PakeOffer HostLogin::Private::offer_secrets()
{
    std::vector<std::pair<int, PasswordVerifier>> secrets;
    if (offer_session && !session_password.isEmpty())
        secrets.emplace_back(
            SLOT_SESSION, SessionSecretCache::instance().verifier_for(session_password));
    if (const std::optional<PasswordVerifier> unattended = identity.unattended_verifier();
        unattended && offer_unattended)
        secrets.emplace_back(SLOT_UNATTENDED, *unattended);

    PakeOffer offer;
    const QByteArray own_key = IdentitySigner::public_key(identity);
    for (const auto &[slot, verifier] : secrets) {
        auto spake = std::make_unique<Spake2>(
            Spake2::Role::Server, verifier.hash, client_key, own_key, transcript + char(slot));
        offer.secrets.append(PakeSlot{slot, verifier.iterations, verifier.salt, spake->message()});
        exchanges.push_back(std::move(spake));
    }
    return offer;
}

MatchedSecret HostLogin::Private::check_reply(const PakeOffer &offer)
{
    const PakeReply reply = PakeReply::parse(link.expect_record(REC_PAKE_REPLY, false));
    if (reply.answers.size() != offer.secrets.size())
        throw protocol_error();
    // Every answer is checked, so the time taken does not tell which secret matched. The
    // session password wins a tie: it is the one that asks the local user for approval. An
    // answer that is not a usable element is a mismatch like any other: ending the login in
    // another way would tell a guesser something about the password.
    int matched = -1;
    for (int i = 0; i < offer.secrets.size(); ++i) {
        Spake2 &spake = *exchanges.at(size_t(i));
        bool valid = false;
        try {
            spake.finish(reply.answers.at(i).element);
            valid = spake.peer_confirmation_valid(reply.answers.at(i).confirmation);
        } catch (const SecurityError &) {
            valid = false;
        }
        if (valid && matched < 0)
            matched = i;
    }
    if (matched < 0)
        return MatchedSecret::None;
    const int slot = offer.secrets.at(matched).secret;
    link.send_record(
        REC_PAKE_RESULT, PakeResult{slot, exchanges.at(size_t(matched))->confirmation()}.encode());
    return slot == SLOT_SESSION ? MatchedSecret::Session : MatchedSecret::Unattended;
}

HostLogin::HostLogin(socket_platform::NativeSocket fd, const DeviceIdentity &identity,
    const QString &session_password, std::chrono::milliseconds handshake_timeout)
    : d(std::make_unique<Private>(fd, identity, session_password, handshake_timeout))
{
}

HostLogin::~HostLogin() = default;

void HostLogin::handshake()
{
    try {
        d->exchange_hellos();
        d->read_client_auth();
    } catch (...) {
        d->link.shutdown();
        throw;
    }
}

QString HostLogin::client_device_id() const
{
    return d->client_device_id;
}

QString HostLogin::client_fingerprint() const
{
    return d->client_fingerprint;
}

QString HostLogin::client_public_key_b64() const
{
    return QString::fromLatin1(d->client_key.toBase64());
}

LoginRequest HostLogin::authenticate()
{
    if (d->client_key.isEmpty() || d->authenticated)
        throw protocol_error();
    d->authenticated = true;
    try {
        d->link.set_timeout(d->handshake_timeout);
        const PakeOffer offer = d->offer_secrets();
        if (offer.secrets.isEmpty()) {
            refuse(d->mismatch);
            return d->request;
        }
        d->link.send_record(REC_PAKE_OFFER, offer.encode());
        d->request.matched = d->check_reply(offer);
        if (d->request.matched == MatchedSecret::None) {
            refuse(d->mismatch);
            return d->request;
        }
        const ClientInfo info = ClientInfo::parse(d->link.expect_record(REC_CLIENT_INFO, false));
        d->request.client_name = info.name;
        d->request.requested_mode = info.requested_mode;
        return d->request;
    } catch (...) {
        d->link.shutdown();
        throw;
    }
}

void HostLogin::restrict_offer(
    bool session_password, bool unattended_password, ErrorReason mismatch)
{
    d->offer_session = session_password;
    d->offer_unattended = unattended_password;
    d->mismatch = mismatch;
}

ChannelPtr HostLogin::admit(const QString &granted_mode)
{
    if (d->request.matched == MatchedSecret::None || d->finished || !is_session_mode(granted_mode))
        throw protocol_error();
    d->finished = true;
    try {
        d->link.set_timeout(d->handshake_timeout);
        d->link.send_record(
            REC_ADMISSION, Admission{granted_mode, d->identity.device_name()}.encode());
    } catch (...) {
        d->link.shutdown();
        throw;
    }
    PeerInfo peer;
    peer.device_id = d->client_device_id;
    peer.fingerprint = d->client_fingerprint;
    peer.name = d->request.client_name;
    peer.session_mode = granted_mode;
    return d->link.open_channel(peer);
}

void HostLogin::refuse(ErrorReason reason) noexcept
{
    if (d->finished)
        return;
    d->finished = true;
    d->link.refuse(reason);
}

} // namespace crypto_protocol
