#include "components/network_engine/file_audit_trail.h"

#include <QVector>

#include "components/network_engine.h"

namespace network_engine {

namespace {

const QString KIND = QStringLiteral("SECURITY");

// Where a request points, as it named it: a path, or the folder and name of an upload.
QString target_of(const QJsonObject &request)
{
    const QString path = request.value(QStringLiteral("path")).toString();
    if (!path.isEmpty())
        return path;
    const QString folder = request.value(QStringLiteral("folder")).toString();
    const QString name = request.value(QStringLiteral("name")).toString();
    if (folder.isEmpty() || name.isEmpty())
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

} // namespace

FileAuditTrail::FileAuditTrail(AuditLogger &audit, const QString &operator_id)
    : m_audit(audit)
    , m_operator(operator_id)
{
}

FileAuditTrail::~FileAuditTrail()
{
    const int unwritten = m_refusals.load() - MAX_REFUSAL_RECORDS;
    if (unwritten > 0)
        m_audit.record(KIND, QStringLiteral("Kaydı tutulmayan reddedilmiş dosya istekleri"),
            {{QStringLiteral("Cihaz"), m_operator},
                {QStringLiteral("Sayı"), QString::number(unwritten)}});
}

void FileAuditTrail::file_record(
    const QString &title, const QString &path, qint64 size, const QByteArray &sha)
{
    m_audit.record(KIND, title,
        {{QStringLiteral("Cihaz"), m_operator}, {QStringLiteral("Dosya"), path},
            {QStringLiteral("Boyut"), QString::number(size)},
            {QStringLiteral("SHA-256"), QString::fromLatin1(sha.toHex())}});
}

void FileAuditTrail::uploaded(const QString &path, qint64 size, const QByteArray &sha256)
{
    file_record(QStringLiteral("Uzaktan dosya yüklendi"), path, size, sha256);
}

void FileAuditTrail::downloaded(const QString &path, qint64 size, const QByteArray &sha256)
{
    file_record(QStringLiteral("Uzaktan dosya indirildi"), path, size, sha256);
}

void FileAuditTrail::folder_created(const QString &path)
{
    m_audit.record(KIND, QStringLiteral("Uzaktan klasör oluşturuldu"),
        {{QStringLiteral("Cihaz"), m_operator}, {QStringLiteral("Klasör"), path}});
}

void FileAuditTrail::refused(const QJsonObject &request, const QString &reason)
{
    if (++m_refusals > MAX_REFUSAL_RECORDS)
        return;
    QVector<AuditField> fields{{QStringLiteral("Cihaz"), m_operator},
        {QStringLiteral("İşlem"), request.value(QStringLiteral("op")).toString()}};
    const QString target = target_of(request);
    if (!target.isEmpty())
        fields.append({QStringLiteral("Yol"), target});
    fields.append({QStringLiteral("Neden"), reason});
    m_audit.record(KIND, QStringLiteral("Uzaktan dosya isteği reddedildi"), fields);
}

} // namespace network_engine
