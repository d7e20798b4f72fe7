// Spake2 - one side of a SPAKE2 exchange (RFC 9382) over ristretto255, with key confirmation.
// The password scalar w comes from a PBKDF2 verifier; M and N are hash-to-group images of
// fixed labels, so nobody knows their discrete logarithms. The identities are the two Ed25519
// keys and the associated data binds the exchange to the channel's handshake transcript.
#pragma once

#include <QByteArray>

namespace crypto_protocol {

class Spake2
{
public:
    enum class Role { Client, Server };
    static constexpr int ELEMENT_BYTES = 32;
    static constexpr int CONFIRMATION_BYTES = 32;

    /// verifier: the 32-byte PBKDF2 output; aad: the transcript context of this exchange.
    Spake2(Role role, const QByteArray &verifier, const QByteArray &client_id,
        const QByteArray &server_id, const QByteArray &aad);
    ~Spake2();
    Spake2(const Spake2 &) = delete;
    Spake2 &operator=(const Spake2 &) = delete;

    /// pA for the client, pB for the server.
    QByteArray message() const { return m_message; }
    /// Takes the peer's message; throws SecurityError when it is not a valid group element
    /// or leads to the identity.
    void finish(const QByteArray &peer_message);
    /// cA for the client, cB for the server; valid after finish().
    QByteArray confirmation() const;
    /// Constant-time check of the peer's confirmation; false before finish().
    bool peer_confirmation_valid(const QByteArray &confirmation) const;

private:
    Role m_role;
    QByteArray m_w;
    QByteArray m_secret;
    QByteArray m_message;
    QByteArray m_client_id;
    QByteArray m_server_id;
    QByteArray m_aad;
    QByteArray m_confirm_client;
    QByteArray m_confirm_server;
};

} // namespace crypto_protocol
