#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTextStream>

#include <sys/stat.h>

#include "components/network_engine.h"

namespace network_engine {

namespace {

// One lock for every logger of the process: host, relay and GUI threads append to one file.
QMutex &log_mutex()
{
    static QMutex m;
    return m;
}

const QString SEPARATOR = QStringLiteral(" | ");

QJsonObject parse_line(const QString &line)
{
    QJsonObject entry;
    entry.insert(QStringLiteral("raw"), line);
    const QStringList parts = line.split(SEPARATOR);
    if (parts.size() >= 4) {
        entry.insert(QStringLiteral("time"), parts.at(0));
        entry.insert(QStringLiteral("kind"), parts.at(1));
        entry.insert(QStringLiteral("title"), parts.at(2));
        entry.insert(QStringLiteral("detail"), parts.mid(3).join(SEPARATOR));
    }
    return entry;
}

} // namespace

AuditLogger::AuditLogger(const QString &config_dir)
    : m_path(QDir(config_dir).filePath(QStringLiteral("audit.log")))
{
    QDir().mkpath(config_dir);
}

void AuditLogger::record(const QString &kind, const QString &title, const QString &detail)
{
    // Every field is cut to one line, so text that came from a peer cannot forge records.
    const QString line =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + SEPARATOR
        + clean_text(kind, 16) + SEPARATOR + clean_text(title, 200) + SEPARATOR
        + clean_text(detail, 1000);
    QMutexLocker lock(&log_mutex());
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    ::chmod(QFile::encodeName(m_path).constData(), 0600);
    file.write(line.toUtf8() + '\n');
}

QVector<QJsonObject> AuditLogger::read_recent(int n) const
{
    QVector<QJsonObject> out;
    if (n <= 0)
        return out;
    QStringList lines;
    {
        QMutexLocker lock(&log_mutex());
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return out;
        lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    for (int i = lines.size() - 1; i >= 0 && out.size() < n; --i)
        out.append(parse_line(lines.at(i)));
    return out;
}

} // namespace network_engine
