#include "components/crypto_protocol/identity_settings.h"

#include <QSysInfo>

namespace crypto_protocol {

namespace {

QString text_or(const QJsonObject &o, const char *key, const QString &fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
}

int port_or(const QJsonObject &o, const char *key, int fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toInt(fallback) : fallback;
}

} // namespace

IdentitySettings IdentitySettings::defaults()
{
    IdentitySettings s;
    s.device_name = QSysInfo::machineHostName();
    return s;
}

IdentitySettings IdentitySettings::from_json(const QJsonObject &o)
{
    IdentitySettings s = defaults();
    s.device_name = text_or(o, "device_name", s.device_name);
    s.organization = text_or(o, "organization", s.organization);
    s.relay_host = text_or(o, "relay_host", s.relay_host);
    s.relay_port = port_or(o, "relay_port", s.relay_port);
    s.listen_port = port_or(o, "listen_port", s.listen_port);
    s.web_port = port_or(o, "web_port", s.web_port);
    s.unattended = password_verifier_from_json(o.value(QLatin1String("unattended_verifier")));
    s.controller_key_b64 = text_or(o, "controller_pubkey_b64", QString());
    s.restrict_to_controller_key =
        o.value(QLatin1String("restrict_to_controller_key")).toBool(false);
    return s;
}

QJsonObject IdentitySettings::to_json() const
{
    QJsonObject o{
        {QStringLiteral("device_name"), device_name},
        {QStringLiteral("organization"), organization},
        {QStringLiteral("relay_host"), relay_host},
        {QStringLiteral("relay_port"), relay_port},
        {QStringLiteral("listen_port"), listen_port},
        {QStringLiteral("web_port"), web_port},
    };
    if (unattended)
        o.insert(QStringLiteral("unattended_verifier"), password_verifier_to_json(*unattended));
    if (!controller_key_b64.isEmpty() || restrict_to_controller_key) {
        o.insert(QStringLiteral("controller_pubkey_b64"), controller_key_b64);
        o.insert(QStringLiteral("restrict_to_controller_key"), restrict_to_controller_key);
    }
    return o;
}

} // namespace crypto_protocol
