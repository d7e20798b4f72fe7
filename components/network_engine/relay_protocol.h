// What hosts, operators and the relay say on the relay's control lines, and the messages a
// host signs to prove its device ID.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace network_engine::relay_protocol {

/// How far a host's clock may differ from the relay's when it registers.
inline constexpr qint64 MAX_CLOCK_SKEW_SECS = 300;
inline constexpr int CONTROL_TIMEOUT_MS = 10000;
inline constexpr int KEEPALIVE_MS = 20000;

/// A control line {"op": name}.
inline QJsonObject control_line(const char *name)
{
    QJsonObject line;
    line.insert(QStringLiteral("op"), QString::fromLatin1(name));
    return line;
}

/// A control line {"op": name, key: value}.
inline QJsonObject control_line(const char *name, const char *key, const QString &value)
{
    QJsonObject line = control_line(name);
    line.insert(QString::fromLatin1(key), value);
    return line;
}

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
