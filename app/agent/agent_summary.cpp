#include "app/agent/agent_summary.h"

#include "components/crypto_protocol.h"

namespace agent_summary {

namespace {

/// The controller's device ID in display form, or empty when its key is missing or unusable.
QString controller_id(const crypto_protocol::DeviceIdentity &identity)
{
    const QString id = crypto_protocol::device_id_for_public_key(identity.controller_key_b64());
    return id.isEmpty() ? QString() : crypto_protocol::format_device_id(id);
}

QString key_lock_line(const crypto_protocol::DeviceIdentity &identity)
{
    if (!identity.restrict_to_controller_key())
        return QStringLiteral("Anahtar kilidi: kapalı (parolayı bilen bağlanabilir)");
    const QString controller = controller_id(identity);
    return QStringLiteral("Anahtar kilidi: AKTİF — yalnız yönetici cihaz %1 bağlanabilir")
        .arg(controller.isEmpty() ? QStringLiteral("(geçersiz anahtar: hiçbiri)") : controller);
}

} // namespace

QStringList settings_lines(
    const crypto_protocol::DeviceIdentity &identity, const QString &without_password)
{
    QStringList lines{
        QStringLiteral("Kurum / Grup: ") + identity.organization(), key_lock_line(identity)};
    if (!identity.unattended_enabled())
        lines << QStringLiteral("Gözetimsiz erişim parolası yok: ") + without_password;
    return lines;
}

QStringList identity_lines(const crypto_protocol::DeviceIdentity &identity)
{
    QStringList lines;
    const QString controller = controller_id(identity);
    if (!controller.isEmpty())
        lines << QStringLiteral("Yönetici cihaz ID: ") + controller;
    lines << QStringLiteral("Cihaz ID: ") + crypto_protocol::format_device_id(identity.device_id())
          << QStringLiteral("Parmak izi: ") + identity.fingerprint();
    return lines;
}

} // namespace agent_summary
