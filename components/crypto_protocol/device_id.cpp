// The two text forms of a device ID. Both are total: they see text typed by the user and
// values that came from the wire.
#include "components/crypto_protocol.h"

namespace crypto_protocol {

namespace {

// Blanks are the only separators of the display form; ASCII digits only, so that a result of
// nine characters is always nine of '0'..'9'.
QString compact_digits(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QChar(0x00A0))
            continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QString();
        digits.append(c);
    }
    return digits;
}

} // namespace

QString normalize_device_id(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QString digits = compact_digits(trimmed);
    return digits.size() == 9 ? digits : trimmed;
}

bool is_device_id(const QString &text)
{
    const QString id = normalize_device_id(text);
    return id.size() == 9 && compact_digits(id) == id;
}

QString format_device_id(const QString &id)
{
    const QString digits = compact_digits(id.trimmed());
    if (digits.size() != 9)
        return id;
    return digits.left(3) + QLatin1Char(' ') + digits.mid(3, 3) + QLatin1Char(' ') + digits.mid(6);
}

} // namespace crypto_protocol
