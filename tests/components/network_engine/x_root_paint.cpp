#include "tests/components/network_engine/x_root_paint.h"

#include <X11/Xlib.h>

bool x_paint_root(unsigned long rgb)
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    const Window root = DefaultRootWindow(dpy);
    // On the 24-bit TrueColor screens of the test servers a pixel value is 0xRRGGBB.
    XSetWindowBackground(dpy, root, rgb);
    XClearWindow(dpy, root);
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return true;
}
