#include <QDir>
#include <QJsonDocument>
#include <QtGlobal>

#include <sodium.h>

#include "components/crypto_protocol.h"
#include "components/crypto_protocol/atomic_file.h"
#include "components/crypto_protocol/crypto_primitives.h"
#include "components/crypto_protocol/device_identity_private.h"
#include "components/crypto_protocol/error_texts.h"
#include "components/crypto_protocol/identity_signer.h"

namespace crypto_protocol {

QString default_identity_dir()
{
    const QByteArray home = qgetenv("HOME");
    const QString base = home.isEmpty() ? QDir::homePath() : QString::fromLocal8Bit(home);
    return QDir(base).filePath(QStringLiteral(".config/r17_remote_desktop"));
}

DeviceIdentity::Private::Private(const QString &config_dir)
    : dir(QDir(config_dir).absolutePath())
{
    ensure_sodium();
    ensure_private_dir(dir);
    load_key();
    load_settings();
}

DeviceIdentity::Private::~Private()
{
    sodium_memzero(secret_key.data(), size_t(secret_key.size()));
}

QString DeviceIdentity::Private::key_path() const
{
    return QDir(dir).filePath(QStringLiteral("device_identity.key"));
}

QString DeviceIdentity::Private::settings_path() const
{
    return QDir(dir).filePath(QStringLiteral("device_identity.json"));
}

void DeviceIdentity::Private::load_key()
{
    std::optional<QByteArray> seed = read_private_file(key_path());
    if (!seed) {
        seed = random_bytes(crypto_sign_SEEDBYTES);
        write_private_file(key_path(), *seed);
    }
    // A damaged key is never replaced: a new one would give this machine another device ID
    // and every peer that pinned it would see a changed fingerprint.
    if (seed->size() != int(crypto_sign_SEEDBYTES))
        throw storage_error(key_path());
    public_key = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    secret_key = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char *>(public_key.data()),
        reinterpret_cast<unsigned char *>(secret_key.data()),
        reinterpret_cast<const unsigned char *>(seed->constData()));
    sodium_memzero(seed->data(), size_t(seed->size()));
    device_id = IdentitySigner::device_id_for(public_key);
    fingerprint = IdentitySigner::fingerprint_for(public_key);
}

void DeviceIdentity::Private::load_settings()
{
    const std::optional<QByteArray> raw = read_private_file(settings_path());
    if (raw) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(*raw, &error);
        if (error.error == QJsonParseError::NoError && doc.isObject()) {
            settings = IdentitySettings::from_json(doc.object());
            return;
        }
        const QString aside = move_aside(settings_path());
        qWarning("crypto_protocol: damaged identity settings moved to %s",
            qUtf8Printable(QDir::toNativeSeparators(aside)));
    }
    settings = IdentitySettings::defaults();
    store(settings);
}

void DeviceIdentity::Private::store(const IdentitySettings &s) const
{
    write_private_file(settings_path(), QJsonDocument(s.to_json()).toJson(QJsonDocument::Indented));
}

DeviceIdentity::DeviceIdentity()
    : DeviceIdentity(default_identity_dir())
{
}

DeviceIdentity::DeviceIdentity(const QString &config_dir)
    : d(std::make_unique<Private>(config_dir))
{
}

DeviceIdentity::~DeviceIdentity() = default;

QString DeviceIdentity::config_dir() const
{
    return d->dir;
}

QString DeviceIdentity::device_id() const
{
    return d->device_id;
}

QString DeviceIdentity::fingerprint() const
{
    return d->fingerprint;
}

QString DeviceIdentity::public_key_b64() const
{
    return QString::fromLatin1(d->public_key.toBase64());
}

QString DeviceIdentity::storage_protection() const
{
    return QStringLiteral("Ed25519 özel anahtarı yalnızca bu kullanıcının okuyabildiği bir "
                          "dosyada (%1) saklanıyor; dosyanın kendisi şifreli değil.")
        .arg(owner_only_rights_text());
}

} // namespace crypto_protocol
