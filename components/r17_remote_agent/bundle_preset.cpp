#include "components/r17_remote_agent/bundle_preset.h"

#include <QHostAddress>

#include "components/crypto_protocol.h"
#include "components/r17_remote_agent/preset_fields.h"

namespace r17_remote_agent {

namespace {

namespace keys = preset_fields;

bool valid_port(int port)
{
    return port >= 1 && port <= 65535;
}

// What the far agent accepts (see apply_agent_preset_if_present): one bounded line.
bool valid_text(const QString &text)
{
    if (text.size() > preset_fields::MAX_TEXT_CHARS)
        return false;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString port_problem(const QString &what, int port)
{
    return QStringLiteral("%1 geçersiz: %2. Port 1 ile 65535 arasında olmalıdır.")
        .arg(what)
        .arg(port);
}

} // namespace

std::optional<QString> bundle_request_problem(const AgentBundleRequest &r)
{
    if (!valid_port(r.relay_port))
        return port_problem(QStringLiteral("Röle sunucu portu"), r.relay_port);
    if (!valid_port(r.listen_port))
        return port_problem(QStringLiteral("Dinleme portu"), r.listen_port);
    if (r.organization.trimmed().isEmpty() || !valid_text(r.organization))
        return QStringLiteral("Kurum / grup adı boş olamaz, tek satır ve en fazla %1 karakter "
                              "olmalıdır.")
            .arg(preset_fields::MAX_TEXT_CHARS);
    if (!valid_text(r.relay_host))
        return QStringLiteral("Röle sunucu adresi geçersiz.");
    if (!r.unattended_password.isEmpty()
        && r.unattended_password.toUcs4().size() < crypto_protocol::MIN_UNATTENDED_PASSWORD_LEN)
        return QStringLiteral("Başlangıç parolası en az %1 karakter olmalıdır.")
            .arg(crypto_protocol::MIN_UNATTENDED_PASSWORD_LEN);
    if (r.restrict_to_controller_key
        && crypto_protocol::device_id_for_public_key(r.controller_pubkey_b64).isEmpty())
        return QStringLiteral("Anahtar kilidi için bu bilgisayarın geçerli bir Ed25519 genel "
                              "anahtarı gerekir.");
    return std::nullopt;
}

bool names_this_machine(const QString &host)
{
    QString h = host.trimmed();
    if (h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || h.endsWith(QLatin1String(".localhost"), Qt::CaseInsensitive))
        return true;
    if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']')))
        h = h.mid(1, h.size() - 2);
    QHostAddress address;
    if (!address.setAddress(h))
        return false;
    return address.isLoopback() || address == QHostAddress(QHostAddress::AnyIPv4)
        || address == QHostAddress(QHostAddress::AnyIPv6);
}

QJsonObject bundle_preset(const AgentBundleRequest &r)
{
    const QString relay_host =
        names_this_machine(r.relay_host) ? QString() : r.relay_host.trimmed();
    QJsonObject preset{
        {QLatin1String(keys::ORGANIZATION), r.organization.trimmed()},
        {QLatin1String(keys::RELAY_HOST), relay_host},
        {QLatin1String(keys::RELAY_PORT), r.relay_port},
        {QLatin1String(keys::LISTEN_PORT), r.listen_port},
        {QLatin1String(keys::CONTROLLER_KEY), r.controller_pubkey_b64.trimmed()},
        {QLatin1String(keys::RESTRICT_TO_CONTROLLER), r.restrict_to_controller_key},
    };
    if (!r.unattended_password.isEmpty())
        preset.insert(QLatin1String(keys::UNATTENDED_VERIFIER),
            crypto_protocol::password_verifier_to_json(
                crypto_protocol::make_password_verifier(r.unattended_password)));
    return preset;
}

} // namespace r17_remote_agent
