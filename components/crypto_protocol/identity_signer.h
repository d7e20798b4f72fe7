// IdentitySigner - the Ed25519 operations on device identities: signing with this machine's
// key (which never leaves DeviceIdentity), checking a peer's signature, and the device ID and
// fingerprint a public key stands for.
#pragma once

#include <QByteArray>
#include <QString>

namespace crypto_protocol {

class DeviceIdentity;

class IdentitySigner
{
public:
    static constexpr int PUBLIC_KEY_BYTES = 32;
    static constexpr int SIGNATURE_BYTES = 64;

    static QByteArray public_key(const DeviceIdentity &identity);
    static QByteArray sign(const DeviceIdentity &identity, const QByteArray &message);
    static bool verify(
        const QByteArray &public_key, const QByteArray &message, const QByteArray &signature);

    /// Nine digits, first digit never 0, from SHA-256 of the key.
    static QString device_id_for(const QByteArray &public_key);
    /// First 16 bytes of SHA-256 of the key, "ABCD:EF01:..." (eight groups).
    static QString fingerprint_for(const QByteArray &public_key);
};

} // namespace crypto_protocol
