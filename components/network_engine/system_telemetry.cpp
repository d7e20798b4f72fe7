#include "components/network_engine/system_telemetry.h"

#include <cmath>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSysInfo>

#include <sys/statvfs.h>

#include "components/os_bridge.h"

namespace network_engine {

namespace {

QString read_file(const char *path)
{
    QFile f(QString::fromLatin1(path));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Value of one "Key:   123 kB" line of /proc/meminfo, in kB.
double meminfo_kb(const QString &meminfo, const char *key)
{
    for (const QString &line : meminfo.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String(key)))
            return line.section(QLatin1Char(':'), 1)
                .simplified()
                .section(QLatin1Char(' '), 0, 0)
                .toDouble();
    }
    return 0;
}

double round1(double v)
{
    return std::round(v * 10.0) / 10.0;
}

QString user_name()
{
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? qEnvironmentVariable("USERNAME", QStringLiteral("-")) : user;
}

} // namespace

QString SystemTelemetry::format_uptime(qint64 seconds)
{
    const qint64 days = seconds / 86400;
    const int hours = int(seconds % 86400 / 3600);
    const int minutes = int(seconds % 3600 / 60);
    const QString clock = QStringLiteral("%1:%2")
                              .arg(hours, 2, 10, QLatin1Char('0'))
                              .arg(minutes, 2, 10, QLatin1Char('0'));
    return days > 0 ? QStringLiteral("%1 gün %2").arg(days).arg(clock) : clock;
}

double SystemTelemetry::cpu_percent()
{
    const QStringList f = read_file("/proc/stat")
                              .section(QLatin1Char('\n'), 0, 0)
                              .simplified()
                              .split(QLatin1Char(' '));
    if (f.size() < 5 || f.at(0) != QLatin1String("cpu"))
        return 0;
    quint64 total = 0;
    for (int i = 1; i < f.size(); ++i)
        total += f.at(i).toULongLong();
    const quint64 idle = f.at(4).toULongLong() + (f.size() > 5 ? f.at(5).toULongLong() : 0);
    const quint64 busy = total - idle;
    const quint64 d_total = total - m_last_total;
    const quint64 d_busy = busy - m_last_busy;
    const bool first = m_last_total == 0;
    m_last_total = total;
    m_last_busy = busy;
    if (first || d_total == 0)
        return 0;
    return round1(100.0 * double(d_busy) / double(d_total));
}

QJsonObject SystemTelemetry::sample()
{
    QJsonObject info;
    info.insert(QStringLiteral("hostname"), QSysInfo::machineHostName());
    info.insert(QStringLiteral("username"), user_name());
    info.insert(QStringLiteral("os_name"), QSysInfo::prettyProductName());
    info.insert(QStringLiteral("arch"), QSysInfo::currentCpuArchitecture());
    info.insert(QStringLiteral("cpu_percent"), cpu_percent());

    const QString meminfo = read_file("/proc/meminfo");
    const double total_kb = meminfo_kb(meminfo, "MemTotal");
    const double avail_kb = meminfo_kb(meminfo, "MemAvailable");
    info.insert(QStringLiteral("ram_total_gb"), round1(total_kb / (1024.0 * 1024.0)));
    info.insert(QStringLiteral("ram_percent"),
        total_kb > 0 ? round1(100.0 * (total_kb - avail_kb) / total_kb) : 0.0);

    struct statvfs fs
    {
    };
    if (::statvfs(QFile::encodeName(QDir::rootPath()).constData(), &fs) == 0 && fs.f_blocks > 0)
        info.insert(QStringLiteral("disk_percent"),
            round1(100.0 * double(fs.f_blocks - fs.f_bfree) / double(fs.f_blocks)));

    const qint64 up = qint64(read_file("/proc/uptime").section(QLatin1Char(' '), 0, 0).toDouble());
    info.insert(QStringLiteral("uptime"), format_uptime(up));
    info.insert(QStringLiteral("local_ips"),
        QJsonArray::fromStringList(os_bridge::get_local_ip_addresses()));
    return info;
}

} // namespace network_engine
