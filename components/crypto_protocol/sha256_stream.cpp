#include <stdexcept>

#include <QIODevice>

#include <openssl/evp.h>

#include "components/crypto_protocol.h"

namespace crypto_protocol {

namespace {

constexpr qint64 READ_BLOCK = 1 << 20;

} // namespace

struct Sha256Stream::Private
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
};

Sha256Stream::Sha256Stream()
    : d(std::make_unique<Private>())
{
    if (!d->ctx || EVP_DigestInit_ex(d->ctx.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 could not be started");
}

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::add(const QByteArray &data)
{
    if (EVP_DigestUpdate(d->ctx.get(), data.constData(), size_t(data.size())) != 1)
        throw std::runtime_error("SHA-256 update failed");
}

bool Sha256Stream::add(QIODevice &device)
{
    QByteArray block(int(READ_BLOCK), Qt::Uninitialized);
    for (;;) {
        const qint64 n = device.read(block.data(), READ_BLOCK);
        if (n < 0)
            return false;
        if (n == 0)
            return device.atEnd();
        if (EVP_DigestUpdate(d->ctx.get(), block.constData(), size_t(n)) != 1)
            throw std::runtime_error("SHA-256 update failed");
    }
}

QByteArray Sha256Stream::result()
{
    QByteArray out(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(d->ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len) != 1)
        throw std::runtime_error("SHA-256 could not be finished");
    out.resize(int(len));
    return out;
}

} // namespace crypto_protocol
