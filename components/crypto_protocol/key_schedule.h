// The handshake's key schedule: the transcript hash both signatures cover, the X25519
// ephemeral keys, and the per-direction record keys from HKDF-SHA256.
#pragma once

#include <QByteArray>

namespace crypto_protocol {

struct ClientHello;
struct ServerHello;

/// SHA-256 over a label, the ClientHello and the unsigned ServerHello.
QByteArray transcript_hash(const ClientHello &client, const ServerHello &server);
/// What a side signs: a label naming the side, then the transcript hash, so that one side's
/// signature can never be replayed as the other's.
QByteArray server_signed_message(const QByteArray &transcript);
QByteArray client_signed_message(const QByteArray &transcript);

/// An X25519 key pair for one handshake.
struct EphemeralKey
{
    QByteArray public_key;
    QByteArray secret_key;
    static EphemeralKey generate();
    /// The shared secret with the peer's public key; throws SecurityError for a low-order
    /// point (all-zero result).
    QByteArray agree(const QByteArray &peer_public) const;
    ~EphemeralKey();
};

/// 32-byte record key of one direction.
QByteArray client_to_server_key(const QByteArray &shared, const QByteArray &transcript);
QByteArray server_to_client_key(const QByteArray &shared, const QByteArray &transcript);

} // namespace crypto_protocol
