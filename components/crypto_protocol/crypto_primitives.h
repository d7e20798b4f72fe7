// Thin wrappers over libcrypto and libsodium: hashes, KDFs, randomness. Every call either
// succeeds or throws SecurityError; nothing here is a primitive of our own.
#pragma once

#include <QByteArray>

namespace crypto_protocol {

/// The bytes of a buffer as the C libraries take them.
inline unsigned char *ubytes(QByteArray &a)
{
    return reinterpret_cast<unsigned char *>(a.data());
}

inline const unsigned char *ubytes(const QByteArray &a)
{
    return reinterpret_cast<const unsigned char *>(a.constData());
}

/// Calls sodium_init() once per process; safe from any thread.
void ensure_sodium();

QByteArray random_bytes(int count);
QByteArray sha256(const QByteArray &data);
QByteArray sha512(const QByteArray &data);
QByteArray hmac_sha256(const QByteArray &key, const QByteArray &data);
QByteArray hkdf_sha256(
    const QByteArray &ikm, const QByteArray &salt, const QByteArray &info, int length);
/// PBKDF2-HMAC-SHA256 with a 32-byte output.
QByteArray pbkdf2_sha256(const QByteArray &password, const QByteArray &salt, int iterations);
/// Constant-time comparison; false when the sizes differ.
bool equal_secret(const QByteArray &a, const QByteArray &b);

} // namespace crypto_protocol
