#include "components/crypto_protocol/session_secret_cache.h"

#include "components/crypto_protocol/crypto_primitives.h"

namespace crypto_protocol {

SessionSecretCache &SessionSecretCache::instance()
{
    static SessionSecretCache cache;
    return cache;
}

PasswordVerifier SessionSecretCache::verifier_for(const QString &password)
{
    // Keyed by a keyed digest, so the cache holds no copy of the password itself.
    static const QByteArray digest_key = random_bytes(32);
    const QByteArray digest = hmac_sha256(digest_key, password.toUtf8());
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_verifier.hash.isEmpty() || !equal_secret(digest, m_password_digest)) {
        m_verifier.salt = random_bytes(16);
        m_verifier.iterations = PBKDF2_ITERATIONS;
        m_verifier.hash = pbkdf2_sha256(password.toUtf8(), m_verifier.salt, m_verifier.iterations);
        m_password_digest = digest;
    }
    return m_verifier;
}

} // namespace crypto_protocol
