#include "app/foundation/runtime_error_hook.h"

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <cxxabi.h>

namespace {

QString demangled(const char *name)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> out(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 && out ? out.get() : name);
}

#ifdef Q_OS_WIN
constexpr bool ON_WINDOWS = true;
#else
constexpr bool ON_WINDOWS = false;
#endif

} // namespace

QString RuntimeErrorHook::log_directory(
    bool windows, const QString &home, bool localappdata_present, const QString &localappdata)
{
    if (!windows)
        return home + QStringLiteral("/.config/r17_remote_desktop");
    // An empty LOCALAPPDATA is used as it stands, which names a folder relative to the
    // current directory.
    const QString base = localappdata_present ? localappdata : home;
    if (base.isEmpty())
        return QStringLiteral("Quorvel");
    return base + QStringLiteral("/Quorvel");
}

QString RuntimeErrorHook::current_log_directory()
{
    return log_directory(ON_WINDOWS, QDir::homePath(), qEnvironmentVariableIsSet("LOCALAPPDATA"),
        qEnvironmentVariable("LOCALAPPDATA"));
}

QString RuntimeErrorHook::format_report(
    const QString &exc_type, const QString &exc_value, const QString &exc_tb)
{
    QString report;
    if (!exc_tb.isEmpty())
        report += exc_tb + QLatin1Char('\n');
    report += exc_type + QStringLiteral(": ") + exc_value + QLatin1Char('\n');
    return report;
}

QByteArray RuntimeErrorHook::log_text(const QString &report, bool windows)
{
    QString text = report + QLatin1Char('\n');
    if (windows)
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text.toUtf8();
}

void RuntimeErrorHook::_quorvel_qt_excepthook(
    const QString &exc_type, const QString &exc_value, const QString &exc_tb)
{
    const QString dir = current_log_directory();
    if (!QDir().mkpath(dir))
        return;
    QFile file(dir + QStringLiteral("/runtime_slot_error.log"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(log_text(format_report(exc_type, exc_value, exc_tb), ON_WINDOWS));
}

void RuntimeErrorHook::report_current_exception(const QString &where)
{
    try {
        throw;
    } catch (const std::exception &e) {
        _quorvel_qt_excepthook(demangled(typeid(e).name()), QString::fromUtf8(e.what()), where);
    } catch (...) {
        _quorvel_qt_excepthook(QStringLiteral("unknown exception"), QString(), where);
    }
}

void RuntimeErrorHook::guard(const QString &where, const std::function<void()> &body) noexcept
{
    try {
        body();
    } catch (...) {
        try {
            report_current_exception(where);
        } catch (...) {
            // The hook itself must never take the program down.
        }
    }
}
