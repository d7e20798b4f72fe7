// ContactEndpoint - where a directory record or a typed target points, by the one rule of the
// application: a device ID when it normalises to nine digits, otherwise an address (host and
// port). It yields the single target text the connection centre is given.
#pragma once

#include <optional>

#include <QJsonValue>
#include <QString>

#include "components/crypto_protocol.h"

struct ContactEndpoint
{
    /// Normalised; empty for a machine saved by its address only.
    QString id;
    QString host;
    /// The port as the record gives it, for display when it is unusable.
    QString port_text;
    /// 1..65535; no value when the record's port is not one.
    std::optional<int> port;

    /// Reads a stored record: a missing host is "127.0.0.1", a missing port bound_port.
    static ContactEndpoint of(const crypto_protocol::OrderedRecord &record, int bound_port);
    /// A typed target: a device ID (at "127.0.0.1" and bound_port), or "host", "host:port" or
    /// "[v6]:port" (bound_port when no port is given). No value when the port is not 1..65535.
    static std::optional<ContactEndpoint> from_typed(const QString &typed, int bound_port);
    /// A port typed or stored as text or number: a whole number in 1..65535.
    static std::optional<int> port_of(const QJsonValue &value);

    bool by_id() const;
    /// "host:port".
    QString endpoint_text() const;
    /// What to connect to: the device ID when there is one, else the endpoint.
    QString target() const;
    /// The target as the connect form shows it (the ID in its display form).
    QString display_target() const;
};
