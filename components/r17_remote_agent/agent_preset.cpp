// Applying an agent preset: the settings an installation package carries for this machine.
#include <optional>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "components/crypto_protocol.h"
#include "components/r17_remote_agent.h"
#include "components/r17_remote_agent/preset_fields.h"

namespace r17_remote_agent {

namespace {

namespace keys = preset_fields;
using preset_fields::MAX_PRESET_BYTES;
using preset_fields::MAX_TEXT_CHARS;

bool usable_port(const QJsonValue &v)
{
    return crypto_protocol::json_integer(v, 1, 65535).has_value();
}

// Host names and organisation names only: one line, no control characters, bounded.
bool usable_text(const QJsonValue &v)
{
    if (!v.isString())
        return false;
    const QString s = v.toString();
    if (s.size() > MAX_TEXT_CHARS)
        return false;
    for (const QChar c : s) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool usable_key(const QJsonValue &v)
{
    return v.isString()
        && !crypto_protocol::device_id_for_public_key(v.toString().trimmed()).isEmpty();
}

QString refusal(const char *key, const QString &why)
{
    return QStringLiteral("Ayar dosyası reddedildi, hiçbir ayar uygulanmadı: \"%1\" %2")
        .arg(QLatin1String(key), why);
}

// Why the preset cannot be applied, or no value. Every value present is checked before any
// is applied: a preset is taken whole or not at all, so a package is never half set up.
std::optional<QString> preset_problem(const QJsonObject &p)
{
    for (const char *key : {keys::ORGANIZATION, keys::RELAY_HOST}) {
        if (p.contains(QLatin1String(key)) && !usable_text(p.value(QLatin1String(key))))
            return refusal(key,
                QStringLiteral("tek satırlık ve en fazla %1 karakterlik bir metin olmalıdır.")
                    .arg(MAX_TEXT_CHARS));
    }
    for (const char *key : {keys::RELAY_PORT, keys::LISTEN_PORT}) {
        if (p.contains(QLatin1String(key)) && !usable_port(p.value(QLatin1String(key))))
            return refusal(key, QStringLiteral("1 ile 65535 arasında bir tam sayı olmalıdır."));
    }
    if (p.contains(QLatin1String(keys::UNATTENDED_VERIFIER))
        && !crypto_protocol::password_verifier_from_json(
            p.value(QLatin1String(keys::UNATTENDED_VERIFIER))))
        return refusal(keys::UNATTENDED_VERIFIER,
            QStringLiteral("geçerli bir parola doğrulayıcısı değil (PBKDF2 tekrar sayısı %1 ile "
                           "%2 arasında olmalıdır).")
                .arg(crypto_protocol::MIN_PBKDF2_ITERATIONS)
                .arg(crypto_protocol::MAX_PBKDF2_ITERATIONS));
    const QJsonValue key = p.value(QLatin1String(keys::CONTROLLER_KEY));
    const bool no_key = key.isUndefined() || (key.isString() && key.toString().trimmed().isEmpty());
    if (!no_key && !usable_key(key))
        return refusal(
            keys::CONTROLLER_KEY, QStringLiteral("geçerli bir Ed25519 genel anahtarı değil."));
    const QJsonValue restrict_to = p.value(QLatin1String(keys::RESTRICT_TO_CONTROLLER));
    if (!restrict_to.isUndefined() && !restrict_to.isBool())
        return refusal(
            keys::RESTRICT_TO_CONTROLLER, QStringLiteral("tırnaksız true ya da false olmalıdır."));
    if (restrict_to.toBool(false) && no_key)
        return refusal(keys::RESTRICT_TO_CONTROLLER,
            QStringLiteral("için geçerli bir \"%1\" anahtarı gerekir.")
                .arg(QLatin1String(keys::CONTROLLER_KEY)));
    return std::nullopt;
}

std::optional<QJsonObject> read_preset(const QString &path)
{
    QFile file(path);
    if (!file.exists() || file.size() > MAX_PRESET_BYTES || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

QString preset_path(const QString &config_dir)
{
    return QDir(config_dir).filePath(QString::fromLatin1(AGENT_PRESET_FILE));
}

void apply_key_lock(crypto_protocol::DeviceIdentity &identity, const QJsonObject &p)
{
    const QJsonValue key = p.value(QLatin1String(keys::CONTROLLER_KEY));
    const QJsonValue restrict_to = p.value(QLatin1String(keys::RESTRICT_TO_CONTROLLER));
    if (key.isUndefined() && restrict_to.isUndefined())
        return;
    identity.set_controller_key(key.toString().trimmed(), restrict_to.toBool(false));
}

} // namespace

void apply_agent_preset_if_present(crypto_protocol::DeviceIdentity &identity)
{
    const QString path = preset_path(identity.config_dir());
    const std::optional<QJsonObject> preset = read_preset(path);
    if (!preset)
        return;
    const QJsonObject &p = *preset;
    if (preset_problem(p))
        return;
    if (p.contains(QLatin1String(keys::ORGANIZATION)))
        identity.set_organization(p.value(QLatin1String(keys::ORGANIZATION)).toString().trimmed());
    if (p.contains(QLatin1String(keys::RELAY_HOST)))
        identity.set_relay_host(p.value(QLatin1String(keys::RELAY_HOST)).toString().trimmed());
    if (p.contains(QLatin1String(keys::RELAY_PORT)))
        identity.set_relay_port(p.value(QLatin1String(keys::RELAY_PORT)).toInt());
    if (p.contains(QLatin1String(keys::LISTEN_PORT)))
        identity.set_listen_port(p.value(QLatin1String(keys::LISTEN_PORT)).toInt());
    if (const auto verifier = crypto_protocol::password_verifier_from_json(
            p.value(QLatin1String(keys::UNATTENDED_VERIFIER))))
        identity.set_unattended_verifier(*verifier);
    apply_key_lock(identity, p);
    // Every setter above has stored the identity: the preset has done its work.
    QFile::remove(path);
}

bool place_agent_preset(const QString &preset_file, const QString &config_dir, QString *error)
{
    const std::optional<QJsonObject> preset = read_preset(preset_file);
    if (!preset) {
        *error = QStringLiteral("Ayar dosyası okunamadı: %1").arg(preset_file);
        return false;
    }
    if (const std::optional<QString> problem = preset_problem(*preset)) {
        *error = *problem;
        return false;
    }
    QFile source(preset_file);
    const QString target = preset_path(config_dir);
    QDir().mkpath(config_dir);
    QFile::remove(target);
    if (!source.copy(target) || !crypto_protocol::restrict_to_owner(target)) {
        *error = QStringLiteral("Ayar dosyası yazılamadı: %1").arg(target);
        return false;
    }
    return true;
}

} // namespace r17_remote_agent
