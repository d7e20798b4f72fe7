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

int RecordOpener::body_length(const unsigned char *header)
{
    const quint32 len = (quint32(header[0]) << 24) | (quint32(header[1]) << 16)
        | (quint32(header[2]) << 8) | quint32(header[3]);
    if (len > quint32(MAX_FRAME_BYTES))
        throw oversized_frame_error();
    if (len < quint32(2 + AesGcmCipher::TAG_BYTES))
        throw tampered_frame_error();
    return int(len);
}

Packet RecordOpener::open(const unsigned char *header, const QByteArray &body)
{
    if (body.size() != body_length(header))
        throw tampered_frame_error();
    const int plain = body.size() - AesGcmCipher::TAG_BYTES;
    const auto *b = reinterpret_cast<const unsigned char *>(body.constData());

    unsigned char nonce[AesGcmCipher::NONCE_BYTES];
    frame_nonce(m_counter, nonce);
    QByteArray out(plain, Qt::Uninitialized);
    if (!m_cipher->open(nonce, header, HEADER_BYTES, b, size_t(plain), b + plain,
            reinterpret_cast<unsigned char *>(out.data())))
        throw tampered_frame_error();
    ++m_counter;
    Packet packet;
    packet.type =
        (static_cast<unsigned char>(out.at(0)) << 8) | static_cast<unsigned char>(out.at(1));
    packet.payload = std::move(out);
    packet.payload.remove(0, 2); // in place: the buffer is not shared
    return packet;
}

} // namespace crypto_protocol
