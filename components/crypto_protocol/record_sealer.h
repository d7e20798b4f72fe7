// RecordSealer - turns one message into one sealed frame for one direction of a channel:
// a 4-byte big-endian length, then AES-256-GCM over (16-bit type, payload) with the length
// as associated data and the frame counter as nonce. Not thread-safe; the channel's send
// lock serialises it.
#pragma once

#include <memory>

#include <QByteArray>

namespace crypto_protocol {

class AesGcmCipher;

class RecordSealer
{
public:
    explicit RecordSealer(const QByteArray &key);
    ~RecordSealer();

    /// The whole frame, ready to write. Throws SecurityError when the payload is larger than
    /// MAX_PAYLOAD_BYTES or the type is out of range; the counter is then unchanged.
    QByteArray seal(int type, const QByteArray &payload);

private:
    std::unique_ptr<AesGcmCipher> m_cipher;
    quint64 m_counter = 0;
};

/// The 12-byte nonce of frame number counter: four zero bytes, then the counter big-endian.
void frame_nonce(quint64 counter, unsigned char *nonce);

} // namespace crypto_protocol
