#include "components/crypto_protocol/crypto_primitives.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <sodium.h>

#include "components/crypto_protocol.h"

namespace crypto_protocol {

namespace {

[[noreturn]] void fail(const char *what)
{
    throw SecurityError(ErrorReason::Other,
        QStringLiteral("Şifreleme kitaplığı hatası (%1).").arg(QLatin1String(what)));
}

} // namespace

void ensure_sodium()
{
    // sodium_init() is itself thread-safe and idempotent; the static only saves the calls.
    static const int result = sodium_init();
    if (result < 0)
        fail("sodium_init");
}

QByteArray random_bytes(int count)
{
    ensure_sodium();
    QByteArray out(count, '\0');
    randombytes_buf(out.data(), static_cast<size_t>(count));
    return out;
}

QByteArray sha256(const QByteArray &data)
{
    QByteArray out(SHA256_DIGEST_LENGTH, '\0');
    SHA256(ubytes(data), static_cast<size_t>(data.size()), ubytes(out));
    return out;
}

QByteArray sha512(const QByteArray &data)
{
    QByteArray out(SHA512_DIGEST_LENGTH, '\0');
    SHA512(ubytes(data), static_cast<size_t>(data.size()), ubytes(out));
    return out;
}

QByteArray hmac_sha256(const QByteArray &key, const QByteArray &data)
{
    QByteArray out(SHA256_DIGEST_LENGTH, '\0');
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), key.constData(), key.size(), ubytes(data),
            static_cast<size_t>(data.size()), ubytes(out), &len))
        fail("HMAC");
    return out;
}

QByteArray hkdf_sha256(
    const QByteArray &ikm, const QByteArray &salt, const QByteArray &info, int length)
{
    EVP_KDF *kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    if (!kdf)
        fail("HKDF fetch");
    EVP_KDF_CTX *ctx = EVP_KDF_CTX_new(kdf);
    EVP_KDF_free(kdf);
    if (!ctx)
        fail("HKDF ctx");
    // The OSSL_PARAM API takes non-const pointers but does not write through them.
    QByteArray k = ikm, s = salt, i = info;
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, k.data(), size_t(k.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, s.data(), size_t(s.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, i.data(), size_t(i.size())),
        OSSL_PARAM_construct_end(),
    };
    QByteArray out(length, '\0');
    const int ok = EVP_KDF_derive(ctx, ubytes(out), size_t(length), params);
    EVP_KDF_CTX_free(ctx);
    OPENSSL_cleanse(k.data(), size_t(k.size()));
    if (ok != 1)
        fail("HKDF");
    return out;
}

QByteArray pbkdf2_sha256(const QByteArray &password, const QByteArray &salt, int iterations)
{
    QByteArray out(32, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), password.size(), ubytes(salt), salt.size(),
            iterations, EVP_sha256(), out.size(), ubytes(out))
        != 1)
        fail("PBKDF2");
    return out;
}

bool equal_secret(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size()
        && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace crypto_protocol
