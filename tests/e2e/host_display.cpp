#include "tests/e2e/host_display.h"

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>

namespace host_display {

namespace {

void start(QProcess &process, const QString &program, const QStringList &args)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("QV_E2E_HOST_DISPLAY"));
    process.setProcessEnvironment(environment);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, args);
}

void start_xclip(QProcess &xclip, const QStringList &args)
{
    start(xclip, QStringLiteral("xclip"),
        QStringList{QStringLiteral("-selection"), QStringLiteral("clipboard")} + args);
}

bool finish(QProcess &process)
{
    if (process.waitForFinished(5000))
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    process.kill();
    process.waitForFinished(1000);
    return false;
}

} // namespace

std::optional<QString> xdotool(const QStringList &args)
{
    QProcess process;
    start(process, QStringLiteral("xdotool"), args);
    if (!finish(process))
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

std::optional<QString> find_window(const QString &name_pattern)
{
    const auto found = xdotool({QStringLiteral("search"), QStringLiteral("--name"), name_pattern});
    if (!found || found->isEmpty())
        return std::nullopt;
    return found->section(QLatin1Char('\n'), 0, 0);
}

std::optional<QRect> window_geometry(const QString &window)
{
    const auto shell =
        xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    if (!shell)
        return std::nullopt;
    QMap<QString, int> values;
    for (const QString &line : shell->split(QLatin1Char('\n')))
        values.insert(
            line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
        values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

QString clipboard()
{
    QProcess xclip;
    start_xclip(xclip, {QStringLiteral("-o")});
    finish(xclip);
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

void set_clipboard(const QString &text)
{
    QProcess xclip;
    xclip.setStandardOutputFile(QProcess::nullDevice());
    start_xclip(xclip, {QStringLiteral("-i")});
    xclip.write(text.toUtf8());
    xclip.closeWriteChannel();
    finish(xclip);
}

} // namespace host_display
