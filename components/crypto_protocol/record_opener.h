// RecordOpener - the receiving half of RecordSealer for one direction: checks a frame's
// length, then authenticates and decrypts it with the next expected counter. A frame that
// was altered, replayed, reordered or cut fails. Not thread-safe; the channel's one reader
// uses it.
#pragma once

#include <memory>

#include <QByteArray>

#include "components/crypto_protocol.h"
#include "components/crypto_protocol/fd_stream.h"

namespace crypto_protocol {

class AesGcmCipher;

class RecordOpener
{
public:
    /// The length field and the sealed type: what is read before the payload.
    static constexpr int PREFIX_BYTES = 6;

    explicit RecordOpener(const QByteArray &key);
    ~RecordOpener();

    /// The body length a prefix announces. Throws SecurityError when it is shorter than an
    /// empty message or longer than MAX_FRAME_BYTES, before anything is allocated.
    static int body_length(const unsigned char *prefix);
    /// Opens one frame: prefix as read, rest = the body after the sealed type (payload then
    /// tag), decrypted in place. Throws SecurityError when it does not authenticate; nothing
    /// of it is handed on then.
    Packet open(const unsigned char *prefix, QByteArray rest);
    /// Reads and opens the next frame; a body longer than max_body throws before it is read.
    Packet read_from(FdStream &stream, int max_body, const FdStream::Deadline &deadline);

private:
    std::unique_ptr<AesGcmCipher> m_cipher;
    quint64 m_counter = 0;
};

} // namespace crypto_protocol
