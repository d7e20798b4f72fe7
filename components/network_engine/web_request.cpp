#include "components/network_engine/web_request.h"

namespace network_engine {

namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// '+' is a blank in form bodies; "%xy" is one byte. A cut or non-hex escape is malformed.
std::optional<QString> form_decode(const QByteArray &part)
{
    QByteArray out;
    out.reserve(part.size());
    for (int i = 0; i < part.size(); ++i) {
        const char c = part.at(i);
        if (c == '+') {
            out.append(' ');
        } else if (c == '%') {
            if (i + 2 >= part.size())
                return std::nullopt;
            const int hi = hex_value(part.at(i + 1));
            const int lo = hex_value(part.at(i + 2));
            if (hi < 0 || lo < 0)
                return std::nullopt;
            out.append(char(hi * 16 + lo));
            i += 2;
        } else {
            out.append(c);
        }
    }
    const QString text = QString::fromUtf8(out);
    // A byte sequence that is not UTF-8 comes back with replacement characters.
    if (text.toUtf8() != out)
        return std::nullopt;
    return text;
}

} // namespace

QByteArray WebRequest::header(const char *lower_case_name) const
{
    return headers.value(QByteArray(lower_case_name));
}

std::optional<QHash<QString, QString>> parse_form(const QByteArray &body, int max_fields)
{
    QHash<QString, QString> fields;
    if (body.isEmpty())
        return fields;
    const QList<QByteArray> parts = body.split('&');
    if (parts.size() > max_fields)
        return std::nullopt;
    for (const QByteArray &part : parts) {
        if (part.isEmpty())
            continue;
        const int eq = part.indexOf('=');
        const std::optional<QString> name = form_decode(eq < 0 ? part : part.left(eq));
        const std::optional<QString> value = form_decode(eq < 0 ? QByteArray() : part.mid(eq + 1));
        if (!name || !value || name->isEmpty() || fields.contains(*name))
            return std::nullopt;
        fields.insert(*name, *value);
    }
    return fields;
}

QByteArray cookie_value(const QByteArray &cookie_header, const QByteArray &name)
{
    for (const QByteArray &raw : cookie_header.split(';')) {
        const QByteArray pair = raw.trimmed();
        const int eq = pair.indexOf('=');
        if (eq > 0 && pair.left(eq) == name)
            return pair.mid(eq + 1);
    }
    return QByteArray();
}

} // namespace network_engine
