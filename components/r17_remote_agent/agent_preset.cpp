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
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    return d >= 1 && d <= 65535 && d == double(int(d));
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

// The key lock fails closed: a lock asked for with a key that is not one locks everybody out
// rather than letting everybody in.
void apply_key_lock(crypto_protocol::DeviceIdentity &identity, const QJsonObject &p)
{
    const QJsonValue key = p.value(QLatin1String(keys::CONTROLLER_KEY));
    const QJsonValue restrict_to = p.value(QLatin1String(keys::RESTRICT_TO_CONTROLLER));
    if (!key.isString() && !restrict_to.isBool())
        return;
    QString key_b64 = key.toString().trimmed();
    if (crypto_protocol::device_id_for_public_key(key_b64).isEmpty())
        key_b64.clear();
    identity.set_controller_key(key_b64, restrict_to.toBool(false));
}

} // namespace

void apply_agent_preset_if_present(crypto_protocol::DeviceIdentity &identity)
{
    const QString path = preset_path(identity.config_dir());
    const std::optional<QJsonObject> preset = read_preset(path);
    if (!preset)
        return;
    const QJsonObject &p = *preset;
    // Each value is taken on its own: a preset with one bad field still applies the others.
    if (usable_text(p.value(QLatin1String(keys::ORGANIZATION))))
        identity.set_organization(p.value(QLatin1String(keys::ORGANIZATION)).toString().trimmed());
    if (usable_text(p.value(QLatin1String(keys::RELAY_HOST))))
        identity.set_relay_host(p.value(QLatin1String(keys::RELAY_HOST)).toString().trimmed());
    if (usable_port(p.value(QLatin1String(keys::RELAY_PORT))))
        identity.set_relay_port(p.value(QLatin1String(keys::RELAY_PORT)).toInt());
    if (usable_port(p.value(QLatin1String(keys::LISTEN_PORT))))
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
    if (!read_preset(preset_file)) {
        *error = QStringLiteral("Ayar dosyası okunamadı: %1").arg(preset_file);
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
