// SessionSecretCache - the host's PBKDF2 verifier of its current temporary session password.
// The derivation costs 200,000 iterations, so it runs once per password, not per login;
// a new password gets a new salt. Thread-safe: every connection thread of the host uses it.
#pragma once

#include <mutex>

#include <QString>

#include "components/crypto_protocol.h"

namespace crypto_protocol {

class SessionSecretCache
{
public:
    static SessionSecretCache &instance();
    PasswordVerifier verifier_for(const QString &password);

private:
    std::mutex m_mutex;
    QByteArray m_password_digest;
    PasswordVerifier m_verifier;
};

} // namespace crypto_protocol
