// The messages of the channel's login, in the order they are exchanged, with their binary
// encodings. ClientHello and ServerHello travel as plain frames; the rest are sealed records
// whose types lie above MAX_SESSION_MSG_TYPE. Every parse throws SecurityError (protocol
// error) on malformed input and reads nothing past its buffer.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include "components/crypto_protocol.h"

namespace crypto_protocol {

inline constexpr int REC_CLIENT_AUTH = 0xFF01;
inline constexpr int REC_PAKE_OFFER = 0xFF02;
inline constexpr int REC_PAKE_REPLY = 0xFF03;
inline constexpr int REC_PAKE_RESULT = 0xFF04;
inline constexpr int REC_CLIENT_INFO = 0xFF05;
inline constexpr int REC_ADMISSION = 0xFF06;
inline constexpr int REC_REFUSAL = 0xFF07;

/// Secret secrets of a PAKE offer.
inline constexpr int SLOT_SESSION = 1;
inline constexpr int SLOT_UNATTENDED = 2;
/// Iteration counts a client accepts from a host; the upper bound keeps a hostile host from
/// stalling the client.
inline constexpr int MIN_ACCEPTED_ITERATIONS = MIN_PBKDF2_ITERATIONS;
inline constexpr int MAX_ACCEPTED_ITERATIONS = MAX_PBKDF2_ITERATIONS;
/// Largest plain handshake frame.
inline constexpr int MAX_PLAIN_FRAME = 1024;

struct ClientHello
{
    QByteArray ephemeral; // X25519 public key, 32 bytes
    QByteArray nonce; // 32 random bytes
    QByteArray encode() const;
    static ClientHello parse(const QByteArray &data);
};

struct ServerHello
{
    QByteArray ephemeral;
    QByteArray nonce;
    QByteArray identity_key; // Ed25519 public key
    QByteArray signature; // over the transcript hash
    /// Everything but the signature: what the transcript hash covers.
    QByteArray encode_unsigned() const;
    QByteArray encode() const;
    static ServerHello parse(const QByteArray &data);
};

struct ClientAuth
{
    QByteArray identity_key;
    QByteArray signature;
    QByteArray encode() const;
    static ClientAuth parse(const QByteArray &data);
};

struct PakeSlot
{
    int secret = 0;
    int iterations = 0;
    QByteArray salt;
    QByteArray element; // pB
};

struct PakeOffer
{
    QVector<PakeSlot> secrets;
    QByteArray encode() const;
    static PakeOffer parse(const QByteArray &data);
};

struct PakeAnswer
{
    QByteArray element; // pA
    QByteArray confirmation; // cA
};

struct PakeReply
{
    QVector<PakeAnswer> answers; // one per offered slot, in offer order
    QByteArray encode() const;
    static PakeReply parse(const QByteArray &data);
};

struct PakeResult
{
    int secret = 0;
    QByteArray confirmation; // cB of the matched slot
    QByteArray encode() const;
    static PakeResult parse(const QByteArray &data);
};

struct ClientInfo
{
    QString name;
    QString requested_mode;
    QByteArray encode() const;
    static ClientInfo parse(const QByteArray &data);
};

struct Admission
{
    QString granted_mode;
    QString host_name;
    QByteArray encode() const;
    static Admission parse(const QByteArray &data);
};

struct Refusal
{
    int code = 0; // see refusal_code()
    QByteArray encode() const;
    static Refusal parse(const QByteArray &data);
};

/// Wire codes of a refusal and back.
int refusal_code(ErrorReason reason);
ErrorReason refusal_reason(int code);

/// "full", "view" or "file_only".
bool is_session_mode(const QString &mode);

} // namespace crypto_protocol
