#include "components/os_bridge/x11_connection.h"

#include <mutex>

namespace os_bridge {

namespace {

// Xlib calls the error handler on the thread that reads the failing reply, and each of our
// connections is used by one thread only, so a thread-local slot is enough.
thread_local int g_trapped_errors = 0;

int count_error(Display *, XErrorEvent *)
{
    ++g_trapped_errors;
    return 0;
}

void install_error_handler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        XSetErrorHandler(count_error);
    });
}

} // namespace

X11Connection::X11Connection()
{
    install_error_handler();
    m_display = XOpenDisplay(nullptr);
}

X11Connection::~X11Connection()
{
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
    }
}

Window X11Connection::root() const
{
    return DefaultRootWindow(m_display);
}

int X11Connection::screen_width() const
{
    return DisplayWidth(m_display, DefaultScreen(m_display));
}

int X11Connection::screen_height() const
{
    return DisplayHeight(m_display, DefaultScreen(m_display));
}

void X11Connection::begin_trap()
{
    XSync(m_display, False);
    g_trapped_errors = 0;
}

bool X11Connection::end_trap()
{
    XSync(m_display, False);
    return g_trapped_errors != 0;
}

} // namespace os_bridge
