#include "app/directory/directory_export.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>

using crypto_protocol::OrderedRecord;

namespace {

QByteArray escape(ushort u)
{
    switch (u) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        return "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
    }
}

/// JSON escapes only where JSON requires them; every other character, Turkish letters and
/// characters outside the BMP included, as UTF-8.
QByteArray quoted(const QString &text)
{
    QByteArray out("\"");
    int run = 0;
    for (int i = 0; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        if (u >= 0x20 && u != '"' && u != '\\')
            continue;
        out += text.mid(run, i - run).toUtf8() + escape(u);
        run = i + 1;
    }
    return out + text.mid(run).toUtf8() + '"';
}

/// Writes nested values with the indent of their level; objects of other writers come in the
/// key order QJsonObject gives them.
class PrettyWriter
{
public:
    explicit PrettyWriter(const QByteArray &newline)
        : m_nl(newline)
    {
    }

    QByteArray value(const QJsonValue &v, int level) const
    {
        switch (v.type()) {
        case QJsonValue::String:
            return quoted(v.toString());
        case QJsonValue::Double:
            return number(v.toDouble());
        case QJsonValue::Bool:
            return v.toBool() ? "true" : "false";
        case QJsonValue::Array:
            return array(v.toArray(), level);
        case QJsonValue::Object:
            return members(object_entries(v.toObject()), level);
        default:
            return "null";
        }
    }

    QByteArray members(const QVector<OrderedRecord::Entry> &entries, int level) const
    {
        if (entries.isEmpty())
            return "{}";
        QByteArray out("{");
        for (int i = 0; i < entries.size(); ++i) {
            out += m_nl + indent(level + 1) + quoted(entries.at(i).first) + ": "
                + value(entries.at(i).second, level + 1);
            if (i + 1 < entries.size())
                out += ',';
        }
        return out + m_nl + indent(level) + '}';
    }

    QByteArray array(const QJsonArray &items, int level) const
    {
        if (items.isEmpty())
            return "[]";
        QByteArray out("[");
        for (int i = 0; i < items.size(); ++i) {
            out += m_nl + indent(level + 1) + value(items.at(i), level + 1);
            if (i + 1 < items.size())
                out += ',';
        }
        return out + m_nl + indent(level) + ']';
    }

private:
    static QByteArray indent(int level) { return QByteArray(2 * level, ' '); }

    static QByteArray number(double d)
    {
        const std::optional<qint64> whole =
            crypto_protocol::json_integer(QJsonValue(d), -(qint64(1) << 53), qint64(1) << 53);
        return whole ? QByteArray::number(*whole) : QByteArray::number(d, 'g', 17);
    }

    static QVector<OrderedRecord::Entry> object_entries(const QJsonObject &o)
    {
        QVector<OrderedRecord::Entry> out;
        for (auto it = o.constBegin(); it != o.constEnd(); ++it)
            out.append({it.key(), it.value()});
        return out;
    }

    QByteArray m_nl;
};

/// The saved records, each as stored but with its password emptied whoever wrote it.
QByteArray records(
    const QVector<OrderedRecord> &contacts, const PrettyWriter &w, const QByteArray &nl)
{
    if (contacts.isEmpty())
        return "[]";
    QByteArray out("[");
    for (int i = 0; i < contacts.size(); ++i) {
        OrderedRecord copy = contacts.at(i);
        if (copy.contains(QStringLiteral("password")))
            copy.insert(QStringLiteral("password"), QString());
        out += nl + "    " + w.members(copy.entries(), 2);
        if (i + 1 < contacts.size())
            out += ',';
    }
    return out + nl + "  ]";
}

} // namespace

QByteArray DirectoryExport::native_newline()
{
#ifdef Q_OS_WIN
    return "\r\n";
#else
    return "\n";
#endif
}

QByteArray DirectoryExport::to_json(const Content &c, const QByteArray &nl)
{
    const PrettyWriter w(nl);
    return "{" + nl + "  \"exported_at\": "
        + quoted(c.exported_at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) + ',' + nl
        + "  \"device_id\": " + quoted(c.device_id) + ',' + nl
        + "  \"device_name\": " + quoted(c.device_name) + ',' + nl
        + "  \"groups\": " + w.array(QJsonArray::fromStringList(c.groups), 1) + ',' + nl
        + "  \"contacts\": " + records(c.contacts, w, nl) + nl + '}';
}

std::optional<QString> DirectoryExport::write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return why;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}
