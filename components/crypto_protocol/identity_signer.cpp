#include "components/crypto_protocol/identity_signer.h"

#include <sodium.h>

#include "components/crypto_protocol/crypto_primitives.h"
#include "components/crypto_protocol/device_identity_private.h"

namespace crypto_protocol {

QByteArray IdentitySigner::public_key(const DeviceIdentity &identity)
{
    return identity.d->public_key;
}

QByteArray IdentitySigner::sign(const DeviceIdentity &identity, const QByteArray &message)
{
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
        reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()),
        reinterpret_cast<const unsigned char *>(identity.d->secret_key.constData()));
    return sig;
}

bool IdentitySigner::verify(
    const QByteArray &public_key, const QByteArray &message, const QByteArray &signature)
{
    ensure_sodium();
    return public_key.size() == PUBLIC_KEY_BYTES && signature.size() == SIGNATURE_BYTES
        && crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char *>(signature.constData()),
               reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()),
               reinterpret_cast<const unsigned char *>(public_key.constData()))
        == 0;
}

QString IdentitySigner::device_id_for(const QByteArray &public_key)
{
    const QByteArray h = sha256(QByteArrayLiteral("Quorvel device id") + public_key);
    quint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | static_cast<unsigned char>(h.at(i));
    return QString::number(100000000ULL + v % 900000000ULL);
}

QString IdentitySigner::fingerprint_for(const QByteArray &public_key)
{
    const QByteArray hex = sha256(public_key).left(16).toHex().toUpper();
    QStringList groups;
    for (int i = 0; i < hex.size(); i += 4)
        groups << QString::fromLatin1(hex.mid(i, 4));
    return groups.join(QLatin1Char(':'));
}

} // namespace crypto_protocol
