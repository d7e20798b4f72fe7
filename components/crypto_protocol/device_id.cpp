#include <QRandomGenerator>

#include "components/crypto_protocol.h"

namespace crypto_protocol {

QString normalize_device_id(const QString &text)
{
    QString compact = text.trimmed();
    compact.remove(QLatin1Char(' '));
    for (const QChar c : compact) {
        if (!c.isDigit())
            return text.trimmed();
    }
    return compact.size() == 9 ? compact : text.trimmed();
}

QString format_device_id(const QString &id)
{
    const QString n = normalize_device_id(id);
    if (n.size() != 9 || n.contains(QLatin1Char('.')))
        return id;
    return n.left(3) + QLatin1Char(' ') + n.mid(3, 3) + QLatin1Char(' ') + n.mid(6);
}

QString generate_random_session_password(int length)
{
    static const QString alphabet = QStringLiteral("abcdefghjkmnpqrstuvwxyz23456789");
    const int n = length > 0 ? length : 8;
    QString out;
    for (int i = 0; i < n; ++i)
        out += alphabet.at(QRandomGenerator::system()->bounded(alphabet.size()));
    return out;
}

} // namespace crypto_protocol
