#include "components/network_engine/system_telemetry.h"

#include <cmath>

#include <QJsonArray>
#include <QSysInfo>

#include "components/network_engine/machine_figures.h"
#include "components/os_bridge.h"

namespace network_engine {

namespace {

double round1(double v)
{
    return std::round(v * 10.0) / 10.0;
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
    const MachineFigures::CpuTimes now = MachineFigures::cpu_times();
    if (now.total == 0)
        return 0;
    const quint64 d_total = now.total - m_last_total;
    const quint64 d_busy = now.busy - m_last_busy;
    const bool first = m_last_total == 0;
    m_last_total = now.total;
    m_last_busy = now.busy;
    if (first || d_total == 0)
        return 0;
    return round1(100.0 * double(d_busy) / double(d_total));
}

QJsonObject SystemTelemetry::sample()
{
    QJsonObject info;
    info.insert(QStringLiteral("hostname"), QSysInfo::machineHostName());
    info.insert(QStringLiteral("username"), MachineFigures::user_name());
    info.insert(QStringLiteral("os_name"), MachineFigures::os_name());
    info.insert(QStringLiteral("arch"), QSysInfo::currentCpuArchitecture());
    info.insert(QStringLiteral("cpu_percent"), cpu_percent());

    const double total_kb = MachineFigures::memory_total_kb();
    const double avail_kb = MachineFigures::memory_available_kb();
    info.insert(QStringLiteral("ram_total_gb"), round1(total_kb / (1024.0 * 1024.0)));
    info.insert(QStringLiteral("ram_percent"),
        total_kb > 0 ? round1(100.0 * (total_kb - avail_kb) / total_kb) : 0.0);

    if (const std::optional<double> disk = MachineFigures::disk_used_percent())
        info.insert(QStringLiteral("disk_percent"), round1(*disk));

    info.insert(QStringLiteral("uptime"), format_uptime(MachineFigures::uptime_seconds()));
    info.insert(QStringLiteral("local_ips"),
        QJsonArray::fromStringList(os_bridge::get_local_ip_addresses()));
    return info;
}

} // namespace network_engine
