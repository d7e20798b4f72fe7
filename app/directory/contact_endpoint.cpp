#include "app/directory/contact_endpoint.h"

namespace {

QString default_host()
{
    return QStringLiteral("127.0.0.1");
}

} // namespace

std::optional<int> ContactEndpoint::port_of(const QJsonValue &value)
{
    if (value.isString()) {
        bool ok = false;
        const int port = value.toString().trimmed().toInt(&ok, 10);
        return ok && port >= 1 && port <= 65535 ? std::optional<int>(port) : std::nullopt;
    }
    const std::optional<qint64> port = crypto_protocol::json_integer(value, 1, 65535);
    return port ? std::optional<int>(int(*port)) : std::nullopt;
}

ContactEndpoint ContactEndpoint::of(const crypto_protocol::OrderedRecord &record, int bound_port)
{
    ContactEndpoint e;
    e.id = crypto_protocol::normalize_device_id(record.text(QStringLiteral("id")));
    e.host = record.contains(QStringLiteral("host")) ? record.text(QStringLiteral("host")).trimmed()
                                                     : default_host();
    if (record.contains(QStringLiteral("port"))) {
        e.port_text = record.text(QStringLiteral("port"));
        e.port = port_of(record.value(QStringLiteral("port")));
    } else {
        e.port_text = QString::number(bound_port);
        e.port = bound_port;
    }
    return e;
}

std::optional<ContactEndpoint> ContactEndpoint::from_typed(const QString &typed, int bound_port)
{
    const QString text = typed.trimmed();
    ContactEndpoint e;
    e.host = default_host();
    e.port = bound_port;
    e.port_text = QString::number(bound_port);
    if (crypto_protocol::is_device_id(text)) {
        e.id = crypto_protocol::normalize_device_id(text);
        return e;
    }
    e.host = text;
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    const bool bracketed = text.startsWith(QLatin1Char('['));
    if (colon >= 0 && (!bracketed || text.at(colon - 1) == QLatin1Char(']'))) {
        e.host = text.left(colon).trimmed();
        e.port_text = text.mid(colon + 1).trimmed();
        e.port = port_of(e.port_text);
        if (!e.port)
            return std::nullopt;
    }
    if (e.host.startsWith(QLatin1Char('[')) && e.host.endsWith(QLatin1Char(']')))
        e.host = e.host.mid(1, e.host.size() - 2);
    if (e.host.isEmpty())
        return std::nullopt;
    return e;
}

QString ContactEndpoint::no_address_text()
{
    return QStringLiteral("—");
}

bool ContactEndpoint::by_id() const
{
    return crypto_protocol::is_device_id(id);
}

bool ContactEndpoint::is_own_endpoint(int bound_port) const
{
    const bool here = host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost")
        || host == QLatin1String("::1");
    return here && port == bound_port;
}

QString ContactEndpoint::shown_address() const
{
    return host.isEmpty() ? no_address_text() : endpoint_text();
}

QString ContactEndpoint::endpoint_text() const
{
    // An IPv6 address keeps its brackets, so that the last ":" still starts the port.
    const QString shown =
        host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return shown + QLatin1Char(':') + (port ? QString::number(*port) : port_text);
}

QString ContactEndpoint::target() const
{
    return by_id() ? id : endpoint_text();
}

QString ContactEndpoint::display_target() const
{
    return by_id() ? crypto_protocol::format_device_id(id) : endpoint_text();
}
