#include "components/crypto_protocol/vault_file.h"

#include <QDir>

#include "components/crypto_protocol/aes_gcm_cipher.h"
#include "components/crypto_protocol/atomic_file.h"
#include "components/crypto_protocol/crypto_primitives.h"

namespace crypto_protocol {

namespace {

const QByteArray MAGIC = QByteArrayLiteral("QVV1");

} // namespace

VaultFile::VaultFile(const QString &config_dir)
    : m_vault_path(QDir(config_dir).filePath(QStringLiteral("contacts.vault")))
    , m_key_path(QDir(config_dir).filePath(QStringLiteral("contacts_vault.key")))
{
}

QByteArray VaultFile::load_or_create_key(bool vault_exists)
{
    const std::optional<QByteArray> key = read_private_file(m_key_path);
    if (key && key->size() == AesGcmCipher::KEY_BYTES)
        return *key;
    if (vault_exists)
        set_aside(QStringLiteral("anahtar dosyası eksik veya bozuk"));
    const QByteArray fresh = random_bytes(AesGcmCipher::KEY_BYTES);
    write_private_file(m_key_path, fresh);
    return fresh;
}

void VaultFile::set_aside(const QString &why)
{
    const QString aside = move_aside(m_vault_path);
    m_warning = QStringLiteral("Kayıtlı cihaz rehberi açılamadı (%1). Eski dosya silinmedi, "
                               "şuraya taşındı: %2. Rehber boş olarak başlatıldı.")
                    .arg(why, QDir::toNativeSeparators(aside.isEmpty() ? m_vault_path : aside));
    qWarning("crypto_protocol: %s", qUtf8Printable(m_warning));
}

VaultDocument VaultFile::load()
{
    const std::optional<QByteArray> sealed = read_private_file(m_vault_path);
    m_key = load_or_create_key(sealed.has_value());
    if (!sealed || !m_warning.isEmpty())
        return VaultDocument::fresh();

    QByteArray plain;
    AesGcmCipher cipher(m_key);
    if (!sealed->startsWith(MAGIC)
        || !cipher.open_message(MAGIC, sealed->mid(MAGIC.size()), &plain)) {
        set_aside(QStringLiteral("dosya bozuk veya doğrulanamadı"));
        return VaultDocument::fresh();
    }
    std::optional<VaultDocument> doc = VaultDocument::from_json(plain);
    if (!doc) {
        set_aside(QStringLiteral("içerik okunamadı"));
        return VaultDocument::fresh();
    }
    return *doc;
}

void VaultFile::save(const VaultDocument &doc)
{
    AesGcmCipher cipher(m_key);
    write_private_file(m_vault_path, MAGIC + cipher.seal_message(MAGIC, doc.to_json()));
}

} // namespace crypto_protocol
