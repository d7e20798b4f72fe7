#include "components/crypto_protocol/aes_gcm_cipher.h"

#include <algorithm>
#include <climits>

#include <openssl/evp.h>

#include "components/crypto_protocol.h"
#include "components/crypto_protocol/crypto_primitives.h"

namespace crypto_protocol {

namespace {

[[noreturn]] void fail()
{
    throw SecurityError(ErrorReason::Other, QStringLiteral("AES-256-GCM kullanılamıyor."));
}

// EVP takes int lengths; frames are bounded far below INT_MAX, but check rather than wrap.
int checked(size_t len)
{
    if (len > size_t(INT_MAX))
        fail();
    return int(len);
}

} // namespace

AesGcmCipher::AesGcmCipher(const QByteArray &key)
{
    if (key.size() != KEY_BYTES)
        fail();
    m_enc = EVP_CIPHER_CTX_new();
    m_dec = EVP_CIPHER_CTX_new();
    // Set the key once; each message then only sets its nonce, which keeps the key schedule
    // out of the per-frame cost.
    if (!m_enc || !m_dec
        || EVP_EncryptInit_ex(m_enc, EVP_aes_256_gcm(), nullptr, ubytes(key), nullptr) != 1
        || EVP_DecryptInit_ex(m_dec, EVP_aes_256_gcm(), nullptr, ubytes(key), nullptr) != 1) {
        EVP_CIPHER_CTX_free(m_enc);
        EVP_CIPHER_CTX_free(m_dec);
        fail();
    }
}

AesGcmCipher::~AesGcmCipher()
{
    EVP_CIPHER_CTX_free(m_enc);
    EVP_CIPHER_CTX_free(m_dec);
}

void AesGcmCipher::begin_seal(const unsigned char *nonce, const unsigned char *aad, size_t aad_len)
{
    int n = 0;
    if (EVP_EncryptInit_ex(m_enc, nullptr, nullptr, nullptr, nonce) != 1
        || (aad_len && EVP_EncryptUpdate(m_enc, nullptr, &n, aad, checked(aad_len)) != 1))
        fail();
}

void AesGcmCipher::update_seal(const unsigned char *in, size_t len, unsigned char *out)
{
    int n = 0;
    if (len && EVP_EncryptUpdate(m_enc, out, &n, in, checked(len)) != 1)
        fail();
}

void AesGcmCipher::finish_seal(unsigned char *tag)
{
    // GCM is a stream mode: Final writes no bytes, it only completes the tag.
    unsigned char none[16];
    int n = 0;
    if (EVP_EncryptFinal_ex(m_enc, none, &n) != 1
        || EVP_CIPHER_CTX_ctrl(m_enc, EVP_CTRL_GCM_GET_TAG, TAG_BYTES, tag) != 1)
        fail();
}

void AesGcmCipher::begin_open(const unsigned char *nonce, const unsigned char *aad, size_t aad_len)
{
    int n = 0;
    if (EVP_DecryptInit_ex(m_dec, nullptr, nullptr, nullptr, nonce) != 1
        || (aad_len && EVP_DecryptUpdate(m_dec, nullptr, &n, aad, checked(aad_len)) != 1))
        fail();
}

void AesGcmCipher::update_open(const unsigned char *in, size_t len, unsigned char *out)
{
    int n = 0;
    if (len && EVP_DecryptUpdate(m_dec, out, &n, in, checked(len)) != 1)
        fail();
}

bool AesGcmCipher::finish_open(const unsigned char *tag)
{
    // EVP wants a writable tag buffer for the SET_TAG control.
    unsigned char tag_copy[TAG_BYTES];
    std::copy(tag, tag + TAG_BYTES, tag_copy);
    unsigned char none[16];
    int n = 0;
    return EVP_CIPHER_CTX_ctrl(m_dec, EVP_CTRL_GCM_SET_TAG, TAG_BYTES, tag_copy) == 1
        && EVP_DecryptFinal_ex(m_dec, none, &n) == 1;
}

void AesGcmCipher::seal(const unsigned char *nonce, const unsigned char *aad, size_t aad_len,
    const unsigned char *in, size_t len, unsigned char *out, unsigned char *tag)
{
    begin_seal(nonce, aad, aad_len);
    update_seal(in, len, out);
    finish_seal(tag);
}

bool AesGcmCipher::open(const unsigned char *nonce, const unsigned char *aad, size_t aad_len,
    const unsigned char *in, size_t len, const unsigned char *tag, unsigned char *out)
{
    begin_open(nonce, aad, aad_len);
    update_open(in, len, out);
    return finish_open(tag);
}

QByteArray AesGcmCipher::seal_message(const QByteArray &aad, const QByteArray &plaintext)
{
    const QByteArray nonce = random_bytes(NONCE_BYTES);
    QByteArray out = nonce;
    out.resize(NONCE_BYTES + plaintext.size() + TAG_BYTES);
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    seal(ubytes(nonce), ubytes(aad), size_t(aad.size()), ubytes(plaintext),
        size_t(plaintext.size()), o + NONCE_BYTES, o + NONCE_BYTES + plaintext.size());
    return out;
}

bool AesGcmCipher::open_message(
    const QByteArray &aad, const QByteArray &message, QByteArray *plaintext)
{
    if (message.size() < NONCE_BYTES + TAG_BYTES)
        return false;
    const int len = message.size() - NONCE_BYTES - TAG_BYTES;
    QByteArray out(len, '\0');
    const unsigned char *m = ubytes(message);
    if (!open(m, ubytes(aad), size_t(aad.size()), m + NONCE_BYTES, size_t(len),
            m + NONCE_BYTES + len, reinterpret_cast<unsigned char *>(out.data())))
        return false;
    *plaintext = out;
    return true;
}

} // namespace crypto_protocol
