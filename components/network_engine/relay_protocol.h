// What hosts, operators and the relay say on the relay's control lines, and the messages a
// host signs to prove its device ID.
#pragma once

#include <QByteArray>
#include <QString>

namespace network_engine::relay_protocol {

/// How far a host's clock may differ from the relay's when it registers.
inline constexpr qint64 MAX_CLOCK_SKEW_SECS = 300;
inline constexpr int CONTROL_TIMEOUT_MS = 10000;
inline constexpr int KEEPALIVE_MS = 20000;

/// What a host signs to register: its ID, its clock and the relay's one-time nonce.
inline QByteArray register_message(const QString &device_id, qint64 time, const QString &nonce)
{
    return QByteArrayLiteral("quorvel-relay-register|") + device_id.toLatin1() + '|'
        + QByteArray::number(time) + '|' + nonce.toLatin1();
}

/// What a host signs to take one operator's connection.
inline QByteArray accept_message(
    const QString &device_id, const QString &token, const QString &nonce)
{
    return QByteArrayLiteral("quorvel-relay-accept|") + device_id.toLatin1() + '|'
        + token.toLatin1() + '|' + nonce.toLatin1();
}

} // namespace network_engine::relay_protocol
