// VaultDocument - the plaintext inside the contact vault file: groups, contact records in
// their stored order (each as a list of [key, value] pairs, since JSON objects do not keep
// key order through QJsonObject), custom names and pinned fingerprints by device ID.
#pragma once

#include <optional>

#include <QMap>
#include <QStringList>
#include <QVector>

#include "components/crypto_protocol.h"

namespace crypto_protocol {

struct PinnedPeer
{
    QString fingerprint;
    QString peer_name;
    QString host;
};

struct VaultDocument
{
    QStringList groups;
    QVector<OrderedRecord> contacts;
    QMap<QString, QString> custom_names;
    QMap<QString, PinnedPeer> pins;

    /// A new vault: the one default group.
    static VaultDocument fresh();
    QByteArray to_json() const;
    /// No value when the text is not a vault document.
    static std::optional<VaultDocument> from_json(const QByteArray &json);
};

/// The group every vault has, and quick save writes to.
QString default_group_name();

} // namespace crypto_protocol
