#include <cwchar>
#include <iterator>

#include <QSysInfo>

#include <windows.h>

#include "components/network_engine/machine_figures.h"

namespace network_engine {

namespace {

quint64 ticks(const FILETIME &t)
{
    return (quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

MEMORYSTATUSEX memory_status()
{
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status))
        return {};
    return status;
}

QString registry_text(HKEY key, const wchar_t *name)
{
    wchar_t value[256];
    DWORD bytes = sizeof(value);
    if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS)
        return {};
    return QString::fromWCharArray(value).trimmed();
}

/// The system's true version: GetVersionEx answers what the program's manifest claims.
DWORD build_number()
{
    using RtlGetVersionFn = LONG(WINAPI *)(OSVERSIONINFOW *);
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto get_version = ntdll ? reinterpret_cast<RtlGetVersionFn>(
                                 reinterpret_cast<void *>(GetProcAddress(ntdll, "RtlGetVersion")))
                                   : nullptr;
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    return get_version && get_version(&info) == 0 ? info.dwBuildNumber : 0;
}

} // namespace

MachineFigures::CpuTimes MachineFigures::cpu_times()
{
    // Kernel time includes the idle time.
    FILETIME idle = {};
    FILETIME kernel = {};
    FILETIME user = {};
    if (!GetSystemTimes(&idle, &kernel, &user))
        return {};
    const quint64 total = ticks(kernel) + ticks(user);
    return {total - ticks(idle), total};
}

double MachineFigures::memory_total_kb()
{
    return double(memory_status().ullTotalPhys) / 1024.0;
}

double MachineFigures::memory_available_kb()
{
    return double(memory_status().ullAvailPhys) / 1024.0;
}

std::optional<double> MachineFigures::disk_used_percent()
{
    // All fixed drives together, as the root file system stands for all local disks on Linux.
    wchar_t drives[512];
    const DWORD length = GetLogicalDriveStringsW(DWORD(std::size(drives)), drives);
    if (length == 0 || length >= std::size(drives))
        return std::nullopt;
    quint64 total = 0;
    quint64 free = 0;
    for (const wchar_t *root = drives; *root; root += wcslen(root) + 1) {
        ULARGE_INTEGER caller_free = {};
        ULARGE_INTEGER drive_total = {};
        ULARGE_INTEGER drive_free = {};
        if (GetDriveTypeW(root) != DRIVE_FIXED
            || !GetDiskFreeSpaceExW(root, &caller_free, &drive_total, &drive_free))
            continue;
        total += drive_total.QuadPart;
        free += drive_free.QuadPart;
    }
    if (total == 0)
        return std::nullopt;
    return 100.0 * double(total - free) / double(total);
}

qint64 MachineFigures::uptime_seconds()
{
    return qint64(GetTickCount64() / 1000);
}

QString MachineFigures::user_name()
{
    wchar_t name[257];
    DWORD length = DWORD(std::size(name));
    if (!GetUserNameW(name, &length) || length == 0)
        return qEnvironmentVariable("USERNAME", QStringLiteral("-"));
    return QString::fromWCharArray(name, int(length - 1));
}

QString MachineFigures::os_name()
{
    // "Windows 10 Pro" and "22H2" from the registry, the build from the system itself.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
            KEY_QUERY_VALUE, &key)
        != ERROR_SUCCESS)
        return QSysInfo::prettyProductName();
    QString product = registry_text(key, L"ProductName");
    const QString release = registry_text(key, L"DisplayVersion");
    RegCloseKey(key);
    if (product.isEmpty())
        return QSysInfo::prettyProductName();
    const DWORD build = build_number();
    // Windows 11 still calls itself "Windows 10" there; its builds start at 22000.
    if (build >= 22000)
        product.replace(QStringLiteral("Windows 10"), QStringLiteral("Windows 11"));
    QString name = product;
    if (!release.isEmpty())
        name += QLatin1Char(' ') + release;
    if (build > 0)
        name += QStringLiteral(" (derleme %1)").arg(build);
    return name;
}

} // namespace network_engine
