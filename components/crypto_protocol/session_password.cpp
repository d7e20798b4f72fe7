#include <sodium.h>

#include "components/crypto_protocol.h"
#include "components/crypto_protocol/crypto_primitives.h"

namespace crypto_protocol {

namespace {

// No 0/o, 1/l/i: the password is read off one screen and typed on another.
const char ALPHABET[] = "abcdefghjkmnpqrstuvwxyz23456789";
constexpr int DEFAULT_LENGTH = 8;
constexpr int MAX_LENGTH = 128;

} // namespace

QString generate_random_session_password(int length)
{
    ensure_sodium();
    const int n = length > 0 ? qMin(length, MAX_LENGTH) : DEFAULT_LENGTH;
    const auto size = quint32(sizeof(ALPHABET) - 1);
    QString out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.append(QLatin1Char(ALPHABET[randombytes_uniform(size)]));
    return out;
}

} // namespace crypto_protocol
