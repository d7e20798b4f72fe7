#include "app/startup/display_platform_probe.h"

bool DisplayPlatformProbe::open_with_xlib(const QByteArray &)
{
    // Windows has no X display to find; the probe never gets this far there.
    return false;
}
