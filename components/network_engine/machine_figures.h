// MachineFigures - the raw figures of this machine that the telemetry tab shows, each read
// from the system's own sources: /proc and statvfs on Linux, the system calls on Windows.
#pragma once

#include <optional>

#include <QString>

namespace network_engine {

class MachineFigures
{
public:
    struct CpuTimes
    {
        /// Time all processors spent working and in all, since the system started, in the
        /// system's own unit; both 0 when unknown.
        quint64 busy = 0;
        quint64 total = 0;
    };

    static CpuTimes cpu_times();
    /// Physical memory in kB: all of it, and what programs can still have; 0 when unknown.
    static double memory_total_kb();
    static double memory_available_kb();
    /// Used share of the local disks in percent, or no value when none could be read.
    static std::optional<double> disk_used_percent();
    static qint64 uptime_seconds();
    static QString user_name();
    static QString os_name();
};

} // namespace network_engine
