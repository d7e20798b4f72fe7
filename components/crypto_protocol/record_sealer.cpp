#include "components/crypto_protocol/record_sealer.h"

#include "components/crypto_protocol.h"
#include "components/crypto_protocol/aes_gcm_cipher.h"
#include "components/crypto_protocol/error_texts.h"

namespace crypto_protocol {

void frame_nonce(quint64 counter, unsigned char *nonce)
{
    for (int i = 0; i < 4; ++i)
        nonce[i] = 0;
    for (int i = 0; i < 8; ++i)
        nonce[4 + i] = static_cast<unsigned char>(counter >> (56 - 8 * i));
}

RecordSealer::RecordSealer(const QByteArray &key)
    : m_cipher(std::make_unique<AesGcmCipher>(key))
{
}

RecordSealer::~RecordSealer() = default;

QByteArray RecordSealer::seal(int type, const QByteArray &payload)
{
    if (type < 0 || type > 0xFFFF)
        throw protocol_error();
    if (payload.size() > MAX_PAYLOAD_BYTES)
        throw SecurityError(ErrorReason::ProtocolError,
            QStringLiteral("Gönderilecek ileti izin verilen boyutu (16 MiB) aşıyor."));
    if (m_counter == ~quint64(0))
        throw protocol_error(); // never reached in practice; a reused nonce would be fatal

    const int body = 2 + payload.size() + AesGcmCipher::TAG_BYTES;
    QByteArray frame(4 + body, Qt::Uninitialized);
    auto *f = reinterpret_cast<unsigned char *>(frame.data());
    f[0] = static_cast<unsigned char>(body >> 24);
    f[1] = static_cast<unsigned char>(body >> 16);
    f[2] = static_cast<unsigned char>(body >> 8);
    f[3] = static_cast<unsigned char>(body);
    const unsigned char type_bytes[2] = {
        static_cast<unsigned char>(type >> 8), static_cast<unsigned char>(type)};

    // Encrypt straight from the caller's buffer into the frame: the payload is touched once.
    unsigned char nonce[AesGcmCipher::NONCE_BYTES];
    frame_nonce(m_counter, nonce);
    m_cipher->begin_seal(nonce, f, 4);
    m_cipher->update_seal(type_bytes, 2, f + 4);
    m_cipher->update_seal(reinterpret_cast<const unsigned char *>(payload.constData()),
        size_t(payload.size()), f + 6);
    m_cipher->finish_seal(f + 6 + payload.size());
    ++m_counter;
    return frame;
}

} // namespace crypto_protocol
