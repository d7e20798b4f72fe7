#include "components/crypto_protocol/spake2.h"

#include <sodium.h>

#include "components/crypto_protocol/crypto_primitives.h"
#include "components/crypto_protocol/error_texts.h"

namespace crypto_protocol {

namespace {

QByteArray element_from_label(const char *label)
{
    const QByteArray hash = sha512(QByteArray(label));
    QByteArray point(crypto_core_ristretto255_BYTES, '\0');
    crypto_core_ristretto255_from_hash(ubytes(point), ubytes(hash));
    return point;
}

const QByteArray &point_m()
{
    static const QByteArray m = element_from_label("Quorvel SPAKE2 M ristretto255");
    return m;
}

const QByteArray &point_n()
{
    static const QByteArray n = element_from_label("Quorvel SPAKE2 N ristretto255");
    return n;
}

// w = SHA-512(label || verifier) reduced mod the group order: uniform enough, and the
// verifier alone (never the password) is needed on either side.
QByteArray password_scalar(const QByteArray &verifier)
{
    const QByteArray wide = sha512(QByteArrayLiteral("Quorvel SPAKE2 w") + verifier);
    QByteArray w(crypto_core_ristretto255_SCALARBYTES, '\0');
    crypto_core_ristretto255_scalar_reduce(ubytes(w), ubytes(wide));
    return w;
}

QByteArray mul(const QByteArray &scalar, const QByteArray &point)
{
    QByteArray out(crypto_core_ristretto255_BYTES, '\0');
    if (crypto_scalarmult_ristretto255(ubytes(out), ubytes(scalar), ubytes(point)) != 0)
        throw protocol_error(); // result is the identity element
    return out;
}

// RFC 9382 transcript piece: the length as 8 bytes little-endian, then the bytes.
void append_field(QByteArray &tt, const QByteArray &field)
{
    quint64 len = quint64(field.size());
    for (int i = 0; i < 8; ++i)
        tt.append(char((len >> (8 * i)) & 0xFF));
    tt.append(field);
}

} // namespace

Spake2::Spake2(Role role, const QByteArray &verifier, const QByteArray &client_id,
    const QByteArray &server_id, const QByteArray &aad)
    : m_role(role)
    , m_w(password_scalar(verifier))
    , m_secret(crypto_core_ristretto255_SCALARBYTES, '\0')
    , m_client_id(client_id)
    , m_server_id(server_id)
    , m_aad(aad)
{
    ensure_sodium();
    crypto_core_ristretto255_scalar_random(ubytes(m_secret));
    QByteArray share(crypto_core_ristretto255_BYTES, '\0');
    if (crypto_scalarmult_ristretto255_base(ubytes(share), ubytes(m_secret)) != 0)
        throw protocol_error();
    const QByteArray blind = mul(m_w, role == Role::Client ? point_m() : point_n());
    m_message = QByteArray(crypto_core_ristretto255_BYTES, '\0');
    if (crypto_core_ristretto255_add(ubytes(m_message), ubytes(share), ubytes(blind)) != 0)
        throw protocol_error();
}

Spake2::~Spake2()
{
    sodium_memzero(m_w.data(), size_t(m_w.size()));
    sodium_memzero(m_secret.data(), size_t(m_secret.size()));
}

void Spake2::finish(const QByteArray &peer_message)
{
    if (peer_message.size() != ELEMENT_BYTES
        || crypto_core_ristretto255_is_valid_point(ubytes(peer_message)) != 1)
        throw protocol_error();
    const QByteArray peer_blind = mul(m_w, m_role == Role::Client ? point_n() : point_m());
    QByteArray unblinded(crypto_core_ristretto255_BYTES, '\0');
    if (crypto_core_ristretto255_sub(ubytes(unblinded), ubytes(peer_message), ubytes(peer_blind))
        != 0)
        throw protocol_error();
    QByteArray k = mul(m_secret, unblinded);

    const bool client = m_role == Role::Client;
    QByteArray tt;
    append_field(tt, m_client_id);
    append_field(tt, m_server_id);
    append_field(tt, client ? m_message : peer_message);
    append_field(tt, client ? peer_message : m_message);
    append_field(tt, k);
    append_field(tt, m_w);
    sodium_memzero(k.data(), size_t(k.size()));

    // Hash(TT) = Ke || Ka; the confirmation keys come from Ka and the associated data.
    const QByteArray h = sha256(tt);
    const QByteArray ka = h.mid(16, 16);
    const QByteArray kc =
        hkdf_sha256(ka, QByteArray(), QByteArrayLiteral("ConfirmationKeys") + m_aad, 32);
    m_confirm_client = hmac_sha256(kc.left(16), tt);
    m_confirm_server = hmac_sha256(kc.mid(16), tt);
    sodium_memzero(tt.data(), size_t(tt.size()));
}

QByteArray Spake2::confirmation() const
{
    return m_role == Role::Client ? m_confirm_client : m_confirm_server;
}

bool Spake2::peer_confirmation_valid(const QByteArray &confirmation) const
{
    const QByteArray &expected = m_role == Role::Client ? m_confirm_server : m_confirm_client;
    return !expected.isEmpty() && equal_secret(expected, confirmation);
}

} // namespace crypto_protocol
