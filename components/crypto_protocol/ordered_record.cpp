#include "components/crypto_protocol.h"

namespace crypto_protocol {

OrderedRecord::OrderedRecord(std::initializer_list<Entry> entries)
{
    for (const Entry &e : entries)
        insert(e.first, e.second);
}

QStringList OrderedRecord::keys() const
{
    QStringList out;
    for (const Entry &e : m_entries)
        out << e.first;
    return out;
}

bool OrderedRecord::contains(const QString &key) const
{
    for (const Entry &e : m_entries) {
        if (e.first == key)
            return true;
    }
    return false;
}

QJsonValue OrderedRecord::value(const QString &key) const
{
    for (const Entry &e : m_entries) {
        if (e.first == key)
            return e.second;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QString OrderedRecord::text(const QString &key) const
{
    const QJsonValue v = value(key);
    if (v.isDouble()) {
        // Whole numbers in decimal; anything else (fractions, huge values) as the double.
        const std::optional<qint64> whole = json_integer(v, -(qint64(1) << 53), qint64(1) << 53);
        return whole ? QString::number(*whole) : QString::number(v.toDouble());
    }
    return v.toString();
}

void OrderedRecord::insert(const QString &key, const QJsonValue &value)
{
    for (Entry &e : m_entries) {
        if (e.first == key) {
            e.second = value;
            return;
        }
    }
    m_entries.append(Entry(key, value));
}

QJsonObject OrderedRecord::to_json_object() const
{
    QJsonObject out;
    for (const Entry &e : m_entries)
        out.insert(e.first, e.second);
    return out;
}

} // namespace crypto_protocol
