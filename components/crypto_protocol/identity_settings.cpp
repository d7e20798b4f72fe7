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

std::optional<PasswordVerifier> verifier_from(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    PasswordVerifier v;
    v.salt = QByteArray::fromBase64(o.value(QLatin1String("salt")).toString().toLatin1());
    v.hash = QByteArray::fromBase64(o.value(QLatin1String("hash")).toString().toLatin1());
    v.iterations = o.value(QLatin1String("iterations")).toInt();
    if (o.value(QLatin1String("kdf")).toString() != QLatin1String("PBKDF2-HMAC-SHA256")
        || v.salt.size() < 16 || v.hash.size() != 32 || v.iterations < 1)
        return std::nullopt;
    return v;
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
    s.unattended = verifier_from(o.value(QLatin1String("unattended_verifier")));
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
    if (unattended) {
        o.insert(QStringLiteral("unattended_verifier"),
            QJsonObject{
                {QStringLiteral("kdf"), QStringLiteral("PBKDF2-HMAC-SHA256")},
                {QStringLiteral("iterations"), unattended->iterations},
                {QStringLiteral("salt"), QString::fromLatin1(unattended->salt.toBase64())},
                {QStringLiteral("hash"), QString::fromLatin1(unattended->hash.toBase64())},
            });
    }
    return o;
}

} // namespace crypto_protocol
