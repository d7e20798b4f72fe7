// SystemTelemetry - the host's status figures for the operator's telemetry tab.
#pragma once

#include <QJsonObject>

namespace network_engine {

class SystemTelemetry
{
public:
    /// hostname, username, os_name, arch, cpu_percent (since the previous sample), ram_percent,
    /// ram_total_gb, disk_percent, uptime and local_ips. The caller adds monitors and encoder.
    QJsonObject sample();

    /// "3 gün 04:05" style text for a number of seconds.
    static QString format_uptime(qint64 seconds);

private:
    double cpu_percent();

    quint64 m_last_busy = 0;
    quint64 m_last_total = 0;
};

} // namespace network_engine
