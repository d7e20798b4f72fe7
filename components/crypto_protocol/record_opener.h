// RecordOpener - the receiving half of RecordSealer for one direction: checks a frame's
// length, then authenticates and decrypts it with the next expected counter. A frame that
// was altered, replayed, reordered or cut fails. Not thread-safe; the channel's one reader
// uses it.
#pragma once

#include <memory>

#include <QByteArray>

#include "components/crypto_protocol.h"

namespace crypto_protocol {

class AesGcmCipher;

class RecordOpener
{
public:
    static constexpr int HEADER_BYTES = 4;

    explicit RecordOpener(const QByteArray &key);
    ~RecordOpener();

    /// The body length a header announces. Throws SecurityError when it is shorter than an
    /// empty message or longer than MAX_FRAME_BYTES, before anything is allocated.
    static int body_length(const unsigned char *header);
    /// Opens one frame body (header as read). Throws SecurityError when it does not
    /// authenticate; nothing of it is handed on then.
    Packet open(const unsigned char *header, const QByteArray &body);

private:
    std::unique_ptr<AesGcmCipher> m_cipher;
    quint64 m_counter = 0;
};

} // namespace crypto_protocol
