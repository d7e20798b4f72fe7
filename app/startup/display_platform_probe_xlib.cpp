#include <dlfcn.h>

#include "app/startup/display_platform_probe.h"

bool DisplayPlatformProbe::open_with_xlib(const QByteArray &name)
{
    // The library stays loaded for the life of the process, as Qt's xcb plug-in needs it anyway.
    static void *const lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return false;
    using OpenFn = void *(*)(const char *);
    using CloseFn = int (*)(void *);
    const auto open_fn = reinterpret_cast<OpenFn>(dlsym(lib, "XOpenDisplay"));
    const auto close_fn = reinterpret_cast<CloseFn>(dlsym(lib, "XCloseDisplay"));
    if (!open_fn || !close_fn)
        return false;
    void *connection = open_fn(name.constData());
    if (!connection)
        return false;
    close_fn(connection);
    return true;
}
