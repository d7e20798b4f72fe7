// Password verifiers: what a host keeps, or an agent package carries, to check a password
// without knowing it.
#include <QJsonObject>

#include "components/crypto_protocol.h"
#include "components/crypto_protocol/crypto_primitives.h"
#include "components/crypto_protocol/session_secret_cache.h"

namespace crypto_protocol {

namespace {

constexpr int SALT_BYTES = 16;
constexpr int HASH_BYTES = 32;
const char KDF_NAME[] = "PBKDF2-HMAC-SHA256";

bool usable_iterations(int iterations)
{
    return iterations >= MIN_PBKDF2_ITERATIONS && iterations <= MAX_PBKDF2_ITERATIONS;
}

} // namespace

PasswordVerifier make_password_verifier(const QString &password)
{
    PasswordVerifier v;
    v.salt = random_bytes(SALT_BYTES);
    v.iterations = PBKDF2_ITERATIONS;
    v.hash = pbkdf2_sha256(password.toUtf8(), v.salt, v.iterations);
    return v;
}

QJsonObject password_verifier_to_json(const PasswordVerifier &verifier)
{
    return QJsonObject{
        {QStringLiteral("kdf"), QLatin1String(KDF_NAME)},
        {QStringLiteral("iterations"), verifier.iterations},
        {QStringLiteral("salt"), QString::fromLatin1(verifier.salt.toBase64())},
        {QStringLiteral("hash"), QString::fromLatin1(verifier.hash.toBase64())},
    };
}

std::optional<PasswordVerifier> password_verifier_from_json(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    PasswordVerifier v;
    v.salt = QByteArray::fromBase64(o.value(QLatin1String("salt")).toString().toLatin1());
    v.hash = QByteArray::fromBase64(o.value(QLatin1String("hash")).toString().toLatin1());
    v.iterations = int(json_integer_or(
        o.value(QLatin1String("iterations")), MIN_PBKDF2_ITERATIONS, MAX_PBKDF2_ITERATIONS, 0));
    if (o.value(QLatin1String("kdf")).toString() != QLatin1String(KDF_NAME)
        || v.salt.size() < SALT_BYTES || v.hash.size() != HASH_BYTES
        || !usable_iterations(v.iterations))
        return std::nullopt;
    return v;
}

bool password_matches(const PasswordVerifier &verifier, const QString &password)
{
    // A count out of bounds is never run: one check could otherwise take hours.
    if (verifier.hash.isEmpty() || verifier.salt.isEmpty()
        || !usable_iterations(verifier.iterations))
        return false;
    return equal_secret(
        pbkdf2_sha256(password.toUtf8(), verifier.salt, verifier.iterations), verifier.hash);
}

PasswordVerifier session_password_verifier(const QString &password)
{
    return SessionSecretCache::instance().verifier_for(password);
}

} // namespace crypto_protocol
