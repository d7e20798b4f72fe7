#include "components/crypto_protocol/record_opener.h"

#include <utility>

#include "components/crypto_protocol/aes_gcm_cipher.h"
#include "components/crypto_protocol/error_texts.h"
#include "components/crypto_protocol/record_sealer.h"

namespace crypto_protocol {

RecordOpener::RecordOpener(const QByteArray &key)
    : m_cipher(std::make_unique<AesGcmCipher>(key))
{
}

RecordOpener::~RecordOpener() = default;

int RecordOpener::body_length(const unsigned char *prefix)
{
    const quint32 len = (quint32(prefix[0]) << 24) | (quint32(prefix[1]) << 16)
        | (quint32(prefix[2]) << 8) | quint32(prefix[3]);
    if (len > quint32(MAX_FRAME_BYTES))
        throw oversized_frame_error();
    if (len < quint32(2 + AesGcmCipher::TAG_BYTES))
        throw tampered_frame_error();
    return int(len);
}

Packet RecordOpener::open(const unsigned char *prefix, QByteArray rest)
{
    if (rest.size() != body_length(prefix) - 2)
        throw tampered_frame_error();
    const int payload_len = rest.size() - AesGcmCipher::TAG_BYTES;
    auto *r = reinterpret_cast<unsigned char *>(rest.data());

    unsigned char nonce[AesGcmCipher::NONCE_BYTES];
    frame_nonce(m_counter, nonce);
    unsigned char type_bytes[2];
    // The payload is decrypted where it was read; GCM checks the tag over all of it only at
    // the end, so nothing is used unless the whole frame authenticates.
    m_cipher->begin_open(nonce, prefix, 4);
    m_cipher->update_open(prefix + 4, 2, type_bytes);
    m_cipher->update_open(r, size_t(payload_len), r);
    if (!m_cipher->finish_open(r + payload_len))
        throw tampered_frame_error();
    ++m_counter;
    rest.truncate(payload_len);
    Packet packet;
    packet.type = (type_bytes[0] << 8) | type_bytes[1];
    packet.payload = std::move(rest);
    return packet;
}

Packet RecordOpener::read_from(FdStream &stream, int max_body, const FdStream::Deadline &deadline)
{
    unsigned char prefix[PREFIX_BYTES];
    stream.read_exact(prefix, 4, deadline);
    const int len = body_length(prefix);
    if (len > max_body)
        throw protocol_error();
    stream.read_exact(prefix + 4, 2, deadline);
    QByteArray rest(len - 2, Qt::Uninitialized);
    stream.read_exact(rest.data(), size_t(rest.size()), deadline);
    return open(prefix, std::move(rest));
}

} // namespace crypto_protocol
