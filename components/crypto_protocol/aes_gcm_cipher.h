// AesGcmCipher - AES-256-GCM with one fixed key, via libcrypto's EVP interface. One instance
// per direction; not thread-safe (the owner serialises its use).
#pragma once

#include <cstddef>

#include <QByteArray>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace crypto_protocol {

class AesGcmCipher
{
public:
    static constexpr int KEY_BYTES = 32;
    static constexpr int NONCE_BYTES = 12;
    static constexpr int TAG_BYTES = 16;

    /// key: 32 bytes.
    explicit AesGcmCipher(const QByteArray &key);
    ~AesGcmCipher();
    AesGcmCipher(const AesGcmCipher &) = delete;
    AesGcmCipher &operator=(const AesGcmCipher &) = delete;

    /// Encrypts len bytes of in to out (out may equal in) and writes the tag.
    void seal(const unsigned char *nonce, const unsigned char *aad, size_t aad_len,
        const unsigned char *in, size_t len, unsigned char *out, unsigned char *tag);
    /// Decrypts and checks the tag; false when authentication fails (out is then garbage).
    bool open(const unsigned char *nonce, const unsigned char *aad, size_t aad_len,
        const unsigned char *in, size_t len, const unsigned char *tag, unsigned char *out);

    /// Piecewise forms for a message in several buffers: begin, any number of updates (out
    /// may equal in), then finish. finish_open is false when authentication fails.
    void begin_seal(const unsigned char *nonce, const unsigned char *aad, size_t aad_len);
    void update_seal(const unsigned char *in, size_t len, unsigned char *out);
    void finish_seal(unsigned char *tag);
    void begin_open(const unsigned char *nonce, const unsigned char *aad, size_t aad_len);
    void update_open(const unsigned char *in, size_t len, unsigned char *out);
    bool finish_open(const unsigned char *tag);

    /// Whole-buffer forms: nonce || ciphertext || tag.
    QByteArray seal_message(const QByteArray &aad, const QByteArray &plaintext);
    /// False when the message does not authenticate; *plaintext is then unchanged.
    bool open_message(const QByteArray &aad, const QByteArray &message, QByteArray *plaintext);

private:
    EVP_CIPHER_CTX *m_enc = nullptr;
    EVP_CIPHER_CTX *m_dec = nullptr;
};

} // namespace crypto_protocol
