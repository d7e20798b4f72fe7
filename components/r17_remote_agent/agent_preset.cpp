// Applying an agent preset: the settings an installation package carries for this machine.
#include <optional>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "components/crypto_protocol.h"
#include "components/r17_remote_agent.h"

namespace r17_remote_agent {

namespace {

// A preset is small; anything larger is not one of ours and is left alone.
constexpr qint64 MAX_PRESET_BYTES = 64 * 1024;
constexpr int MAX_TEXT_CHARS = 200;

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

} // namespace

void apply_agent_preset_if_present(crypto_protocol::DeviceIdentity &identity)
{
    const std::optional<QJsonObject> preset =
        read_preset(QDir(identity.config_dir()).filePath(QString::fromLatin1(AGENT_PRESET_FILE)));
    if (!preset)
        return;
    const QJsonObject &p = *preset;
    // Each value is taken on its own: a preset with one bad field still applies the others.
    if (usable_text(p.value(QLatin1String("organization"))))
        identity.set_organization(p.value(QLatin1String("organization")).toString().trimmed());
    if (usable_text(p.value(QLatin1String("relay_host"))))
        identity.set_relay_host(p.value(QLatin1String("relay_host")).toString().trimmed());
    if (usable_port(p.value(QLatin1String("relay_port"))))
        identity.set_relay_port(p.value(QLatin1String("relay_port")).toInt());
    if (usable_port(p.value(QLatin1String("listen_port"))))
        identity.set_listen_port(p.value(QLatin1String("listen_port")).toInt());
}

} // namespace r17_remote_agent
