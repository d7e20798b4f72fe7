// VaultFile - the contact vault on disk: "contacts.vault" sealed with AES-256-GCM under the
// 32-byte key in "contacts_vault.key", both owner-only in the identity's folder. A file that
// does not open is moved aside, never overwritten.
#pragma once

#include <QByteArray>
#include <QString>

#include "components/crypto_protocol/vault_document.h"

namespace crypto_protocol {

class VaultFile
{
public:
    explicit VaultFile(const QString &config_dir);

    /// The stored document, or a fresh one; sets warning() when a damaged file was moved
    /// aside. Throws SecurityError when the files cannot be read at all.
    VaultDocument load();
    /// Seals and stores the document atomically. Throws SecurityError.
    void save(const VaultDocument &doc);
    QString warning() const { return m_warning; }

private:
    QByteArray load_or_create_key(bool vault_exists);
    void set_aside(const QString &why);

    QString m_vault_path;
    QString m_key_path;
    QByteArray m_key;
    QString m_warning;
};

} // namespace crypto_protocol
