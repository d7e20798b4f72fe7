// IdentitySettings - the editable part of a device identity, as kept in its settings file.
#pragma once

#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "components/crypto_protocol.h"

namespace crypto_protocol {

struct IdentitySettings
{
    static constexpr int DEFAULT_LISTEN_PORT = 47100;
    static constexpr int DEFAULT_RELAY_PORT = 47101;
    static constexpr int DEFAULT_WEB_PORT = 47180;

    QString device_name;
    QString organization;
    QString relay_host;
    int relay_port = DEFAULT_RELAY_PORT;
    int listen_port = DEFAULT_LISTEN_PORT;
    int web_port = DEFAULT_WEB_PORT;
    std::optional<PasswordVerifier> unattended;
    QString controller_key_b64;
    bool restrict_to_controller_key = false;

    /// Defaults: the host name as device name, no relay host, no unattended password.
    static IdentitySettings defaults();
    /// Missing or mistyped keys keep their defaults.
    static IdentitySettings from_json(const QJsonObject &object);
    QJsonObject to_json() const;
};

} // namespace crypto_protocol
