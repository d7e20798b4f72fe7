#include "tests/components/network_engine/x_pointer.h"

#include <X11/Xlib.h>

QPoint x_pointer_position()
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return {-1, -1};
    Window root = 0;
    Window child = 0;
    int x = -1;
    int y = -1;
    int wx = 0;
    int wy = 0;
    unsigned int mask = 0;
    XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &x, &y, &wx, &wy, &mask);
    XCloseDisplay(dpy);
    return {x, y};
}
