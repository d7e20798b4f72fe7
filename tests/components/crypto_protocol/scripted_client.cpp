#include "scripted_client.h"

#include <chrono>

#include <sodium.h>

#include "components/crypto_protocol/crypto_primitives.h"
#include "components/crypto_protocol/handshake_link.h"
#include "components/crypto_protocol/handshake_messages.h"
#include "components/crypto_protocol/identity_signer.h"
#include "components/crypto_protocol/key_schedule.h"

using namespace crypto_protocol;

ScriptedClient::ScriptedClient(socket_platform::NativeSocket fd, const DeviceIdentity &identity)
    : m_fd(fd)
    , m_identity(identity)
{
}

ScriptedClient::~ScriptedClient() = default;

ErrorReason ScriptedClient::run(const ReplyMaker &make_reply)
{
    HandshakeLink link(m_fd);
    try {
        link.set_timeout(std::chrono::seconds(10));
        const EphemeralKey eph = EphemeralKey::generate();
        const ClientHello hello{eph.public_key, random_bytes(32)};
        link.send_plain(hello.encode());
        const ServerHello server = ServerHello::parse(link.recv_plain());
        const QByteArray transcript = transcript_hash(hello, server);
        const QByteArray shared = eph.agree(server.ephemeral);
        link.install_keys(
            client_to_server_key(shared, transcript), server_to_client_key(shared, transcript));
        const ClientAuth auth{IdentitySigner::public_key(m_identity),
            IdentitySigner::sign(m_identity, client_signed_message(transcript))};
        link.send_record(REC_CLIENT_AUTH, auth.encode());
        const PakeOffer offer = PakeOffer::parse(link.expect_record(REC_PAKE_OFFER, true));
        const std::optional<QByteArray> reply = make_reply(offer);
        if (!reply)
            return ErrorReason::Other;
        link.send_record(REC_PAKE_REPLY, *reply);
        link.expect_record(REC_PAKE_RESULT, true);
        return ErrorReason::Other;
    } catch (const SecurityError &e) {
        return e.reason();
    }
}

QByteArray ScriptedClient::blinding_only_reply(const PakeOffer &offer, const QString &password)
{
    // The element derivations of the protocol document, written out here on purpose: the
    // attack needs w, which the implementation keeps to itself.
    ensure_sodium();
    const QByteArray m_hash = sha512(QByteArrayLiteral("Quorvel SPAKE2 M ristretto255"));
    QByteArray m(crypto_core_ristretto255_BYTES, '\0');
    crypto_core_ristretto255_from_hash(ubytes(m), ubytes(m_hash));
    PakeReply reply;
    for (const PakeSlot &slot : offer.secrets) {
        const QByteArray v = pbkdf2_sha256(password.toUtf8(), slot.salt, slot.iterations);
        const QByteArray wide = sha512(QByteArrayLiteral("Quorvel SPAKE2 w") + v);
        QByteArray w(crypto_core_ristretto255_SCALARBYTES, '\0');
        crypto_core_ristretto255_scalar_reduce(ubytes(w), ubytes(wide));
        QByteArray wm(crypto_core_ristretto255_BYTES, '\0');
        if (crypto_scalarmult_ristretto255(ubytes(wm), ubytes(w), ubytes(m)) != 0)
            wm.fill('\0');
        reply.answers.append(PakeAnswer{wm, random_bytes(32)});
    }
    return reply.encode();
}
