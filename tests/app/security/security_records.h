// The SECURITY records of an audit log, oldest first, as "title|detail".
#pragma once

#include <QStringList>

namespace network_engine {
class AuditLogger;
}

QStringList security_records(network_engine::AuditLogger &audit);
