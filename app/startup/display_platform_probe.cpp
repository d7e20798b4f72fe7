#include "app/startup/display_platform_probe.h"

#include <QtGlobal>

QStringList DisplayPlatformProbe::display_candidates(const QByteArray &display_env)
{
    QStringList out;
    if (!display_env.isEmpty())
        out << QString::fromUtf8(display_env);
    for (const char *fixed : {":0", ":1", ":2"}) {
        const QString name = QString::fromLatin1(fixed);
        if (!out.contains(name))
            out << name;
    }
    return out;
}

bool DisplayPlatformProbe::configure_with(const OpenDisplay &open_display)
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return false;
#ifndef Q_OS_LINUX
    Q_UNUSED(open_display);
    return false;
#else
    for (const QString &candidate : display_candidates(qgetenv("DISPLAY"))) {
        const QByteArray name = candidate.toUtf8();
        if (!open_display(name))
            continue;
        qputenv("DISPLAY", name);
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }
    return false;
#endif
}

void DisplayPlatformProbe::_configure_display_platform()
{
    configure_with(&DisplayPlatformProbe::open_with_xlib);
}
