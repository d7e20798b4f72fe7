#include "components/crypto_protocol/key_schedule.h"

#include <sodium.h>

#include "components/crypto_protocol/crypto_primitives.h"
#include "components/crypto_protocol/error_texts.h"
#include "components/crypto_protocol/handshake_messages.h"

namespace crypto_protocol {

QByteArray transcript_hash(const ClientHello &client, const ServerHello &server)
{
    return sha256(
        QByteArrayLiteral("Quorvel handshake v1") + client.encode() + server.encode_unsigned());
}

QByteArray server_signed_message(const QByteArray &transcript)
{
    return QByteArrayLiteral("Quorvel server signature") + transcript;
}

QByteArray client_signed_message(const QByteArray &transcript)
{
    return QByteArrayLiteral("Quorvel client signature") + transcript;
}

EphemeralKey EphemeralKey::generate()
{
    EphemeralKey key;
    key.secret_key = random_bytes(crypto_scalarmult_SCALARBYTES);
    key.public_key = QByteArray(crypto_scalarmult_BYTES, '\0');
    crypto_scalarmult_base(reinterpret_cast<unsigned char *>(key.public_key.data()),
        reinterpret_cast<const unsigned char *>(key.secret_key.constData()));
    return key;
}

QByteArray EphemeralKey::agree(const QByteArray &peer_public) const
{
    if (peer_public.size() != crypto_scalarmult_BYTES)
        throw protocol_error();
    QByteArray shared(crypto_scalarmult_BYTES, '\0');
    if (crypto_scalarmult(reinterpret_cast<unsigned char *>(shared.data()),
            reinterpret_cast<const unsigned char *>(secret_key.constData()),
            reinterpret_cast<const unsigned char *>(peer_public.constData()))
        != 0)
        throw protocol_error();
    return shared;
}

EphemeralKey::~EphemeralKey()
{
    if (!secret_key.isEmpty())
        sodium_memzero(secret_key.data(), size_t(secret_key.size()));
}

QByteArray client_to_server_key(const QByteArray &shared, const QByteArray &transcript)
{
    return hkdf_sha256(shared, transcript, QByteArrayLiteral("Quorvel record key c2s"), 32);
}

QByteArray server_to_client_key(const QByteArray &shared, const QByteArray &transcript)
{
    return hkdf_sha256(shared, transcript, QByteArrayLiteral("Quorvel record key s2c"), 32);
}

} // namespace crypto_protocol
