#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <sys/statvfs.h>

#include "components/network_engine/machine_figures.h"

namespace network_engine {

namespace {

QString read_file(const char *path)
{
    QFile f(QString::fromLatin1(path));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Value of one "Key:   123 kB" line of /proc/meminfo, in kB.
double meminfo_kb(const char *key)
{
    for (const QString &line : read_file("/proc/meminfo").split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String(key)))
            return line.section(QLatin1Char(':'), 1)
                .simplified()
                .section(QLatin1Char(' '), 0, 0)
                .toDouble();
    }
    return 0;
}

} // namespace

MachineFigures::CpuTimes MachineFigures::cpu_times()
{
    const QStringList f = read_file("/proc/stat")
                              .section(QLatin1Char('\n'), 0, 0)
                              .simplified()
                              .split(QLatin1Char(' '));
    if (f.size() < 5 || f.at(0) != QLatin1String("cpu"))
        return {};
    quint64 total = 0;
    for (int i = 1; i < f.size(); ++i)
        total += f.at(i).toULongLong();
    const quint64 idle = f.at(4).toULongLong() + (f.size() > 5 ? f.at(5).toULongLong() : 0);
    return {total - idle, total};
}

double MachineFigures::memory_total_kb()
{
    return meminfo_kb("MemTotal");
}

double MachineFigures::memory_available_kb()
{
    return meminfo_kb("MemAvailable");
}

std::optional<double> MachineFigures::disk_used_percent()
{
    struct statvfs fs
    {
    };
    if (::statvfs(QFile::encodeName(QDir::rootPath()).constData(), &fs) != 0 || fs.f_blocks == 0)
        return std::nullopt;
    return 100.0 * double(fs.f_blocks - fs.f_bfree) / double(fs.f_blocks);
}

qint64 MachineFigures::uptime_seconds()
{
    return qint64(read_file("/proc/uptime").section(QLatin1Char(' '), 0, 0).toDouble());
}

QString MachineFigures::user_name()
{
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? qEnvironmentVariable("USERNAME", QStringLiteral("-")) : user;
}

QString MachineFigures::os_name()
{
    return QSysInfo::prettyProductName();
}

} // namespace network_engine
