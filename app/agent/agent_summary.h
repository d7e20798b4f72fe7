// What an installer shows of the machine it has set up, so that whoever installs can read it to
// the operator: the settings a package brought and this machine's device ID and fingerprint.
#pragma once

#include <QStringList>

namespace crypto_protocol {
class DeviceIdentity;
}

namespace agent_summary {

/// "Kurum / Grup: …", the key lock with the controller's device ID, and, when no unattended
/// password is set, "Gözetimsiz erişim parolası yok: " followed by what to do about it.
QStringList settings_lines(
    const crypto_protocol::DeviceIdentity &identity, const QString &without_password);
/// The controller's device ID when a controller key is known, then "Cihaz ID: …" (display
/// form) and "Parmak izi: …".
QStringList identity_lines(const crypto_protocol::DeviceIdentity &identity);

} // namespace agent_summary
