#include "components/crypto_protocol.h"
#include "components/crypto_protocol/crypto_primitives.h"
#include "components/crypto_protocol/session_secret_cache.h"

namespace crypto_protocol {

bool password_matches(const PasswordVerifier &verifier, const QString &password)
{
    if (verifier.hash.isEmpty() || verifier.salt.isEmpty() || verifier.iterations <= 0)
        return false;
    return equal_secret(
        pbkdf2_sha256(password.toUtf8(), verifier.salt, verifier.iterations), verifier.hash);
}

PasswordVerifier session_password_verifier(const QString &password)
{
    return SessionSecretCache::instance().verifier_for(password);
}

} // namespace crypto_protocol
