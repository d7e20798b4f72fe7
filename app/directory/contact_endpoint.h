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

    /// What stands in a record's place of an address when it has none: a machine saved by
    /// its ID alone, found on the local network or through the relay.
    static QString no_address_text();

    bool by_id() const;
    /// Whether this is this machine's own server (a loopback name at bound_port), which would
    /// answer in the place of any other machine.
    bool is_own_endpoint(int bound_port) const;
    /// The endpoint, or no_address_text() when there is no host.
    QString shown_address() const;
    /// "host:port".
    QString endpoint_text() const;
    /// What to connect to: the device ID when there is one, else the endpoint.
    QString target() const;
    /// The target as the connect form shows it (the ID in its display form).
    QString display_target() const;
};
