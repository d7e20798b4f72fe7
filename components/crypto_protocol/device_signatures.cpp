#include "components/crypto_protocol.h"
#include "components/crypto_protocol/identity_signer.h"

namespace crypto_protocol {

namespace {

QByteArray decode_key(const QString &public_key_b64)
{
    const QByteArray key = QByteArray::fromBase64(public_key_b64.toLatin1());
    return key.size() == IdentitySigner::PUBLIC_KEY_BYTES ? key : QByteArray();
}

} // namespace

QByteArray sign_as_device(const DeviceIdentity &identity, const QByteArray &message)
{
    return IdentitySigner::sign(identity, message);
}

bool verify_device_signature(
    const QString &public_key_b64, const QByteArray &message, const QByteArray &signature)
{
    const QByteArray key = decode_key(public_key_b64);
    return !key.isEmpty() && signature.size() == IdentitySigner::SIGNATURE_BYTES
        && IdentitySigner::verify(key, message, signature);
}

QString device_id_for_public_key(const QString &public_key_b64)
{
    const QByteArray key = decode_key(public_key_b64);
    return key.isEmpty() ? QString() : IdentitySigner::device_id_for(key);
}

} // namespace crypto_protocol
