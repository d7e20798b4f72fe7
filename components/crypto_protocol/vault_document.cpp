#include "components/crypto_protocol/vault_document.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

namespace crypto_protocol {

namespace {

Q_LOGGING_CATEGORY(lc_vault, "qv.vault")

QJsonArray record_to_json(const OrderedRecord &record)
{
    QJsonArray pairs;
    for (const OrderedRecord::Entry &e : record.entries())
        pairs.append(QJsonArray{e.first, e.second});
    return pairs;
}

std::optional<OrderedRecord> record_from_json(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    OrderedRecord record;
    for (const QJsonValue &pair : value.toArray()) {
        const QJsonArray kv = pair.toArray();
        if (kv.size() != 2 || !kv.at(0).isString())
            return std::nullopt;
        record.insert(kv.at(0).toString(), kv.at(1));
    }
    return record;
}

QJsonObject pins_to_json(const QMap<QString, PinnedPeer> &pins)
{
    QJsonObject out;
    for (auto it = pins.constBegin(); it != pins.constEnd(); ++it) {
        out.insert(it.key(),
            QJsonObject{{QStringLiteral("fingerprint"), it->fingerprint},
                {QStringLiteral("peer_name"), it->peer_name}, {QStringLiteral("host"), it->host}});
    }
    return out;
}

} // namespace

QString default_group_name()
{
    return QStringLiteral("Müşteriler");
}

VaultDocument VaultDocument::fresh()
{
    VaultDocument doc;
    doc.groups << default_group_name();
    return doc;
}

QByteArray VaultDocument::to_json() const
{
    QJsonArray contact_array;
    for (const OrderedRecord &r : contacts)
        contact_array.append(record_to_json(r));
    QJsonObject names;
    for (auto it = custom_names.constBegin(); it != custom_names.constEnd(); ++it)
        names.insert(it.key(), it.value());
    const QJsonObject root{
        {QStringLiteral("version"), 1},
        {QStringLiteral("groups"), QJsonArray::fromStringList(groups)},
        {QStringLiteral("contacts"), contact_array},
        {QStringLiteral("custom_names"), names},
        {QStringLiteral("pins"), pins_to_json(pins)},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<VaultDocument> VaultDocument::from_json(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("version")).toInt() != 1)
        return std::nullopt;

    VaultDocument out;
    for (const QJsonValue &g : root.value(QLatin1String("groups")).toArray())
        out.groups << g.toString();
    if (!out.groups.contains(default_group_name()))
        out.groups.prepend(default_group_name());
    // One malformed record (another writer, an older version) is left out, not the directory.
    int index = 0;
    for (const QJsonValue &c : root.value(QLatin1String("contacts")).toArray()) {
        std::optional<OrderedRecord> record = record_from_json(c);
        if (record)
            out.contacts.append(*record);
        else
            qCWarning(lc_vault, "contact record %d of the vault is malformed; skipped", index);
        ++index;
    }
    const QJsonObject names = root.value(QLatin1String("custom_names")).toObject();
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        out.custom_names.insert(it.key(), it.value().toString());
    const QJsonObject pins = root.value(QLatin1String("pins")).toObject();
    for (auto it = pins.constBegin(); it != pins.constEnd(); ++it) {
        const QJsonObject p = it.value().toObject();
        out.pins.insert(it.key(),
            PinnedPeer{p.value(QLatin1String("fingerprint")).toString(),
                p.value(QLatin1String("peer_name")).toString(),
                p.value(QLatin1String("host")).toString()});
    }
    return out;
}

} // namespace crypto_protocol
