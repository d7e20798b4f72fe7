#include "tests/app/security/security_records.h"

#include <QJsonObject>

#include "components/network_engine.h"

QStringList security_records(network_engine::AuditLogger &audit)
{
    QStringList out;
    for (const QJsonObject &e : audit.read_recent(1000)) {
        if (e.value(QStringLiteral("kind")).toString() == QLatin1String("SECURITY"))
            out.prepend(e.value(QStringLiteral("title")).toString() + QLatin1Char('|')
                + e.value(QStringLiteral("detail")).toString());
    }
    return out;
}
