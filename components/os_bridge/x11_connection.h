// X11Connection - one Xlib display connection per capturer or injector, with an error trap
// in place of Xlib's default handler, which would end the process.
#pragma once

#include <X11/Xlib.h>

namespace os_bridge {

class X11Connection
{
public:
    /// Opens the display that DISPLAY names; display() is null when that fails.
    X11Connection();
    ~X11Connection();
    X11Connection(const X11Connection &) = delete;
    X11Connection &operator=(const X11Connection &) = delete;

    Display *display() const { return m_display; }
    Window root() const;
    int screen_width() const;
    int screen_height() const;

    /// Starts counting protocol errors of this thread's requests.
    void begin_trap();
    /// Waits for the server and tells whether any request since begin_trap failed.
    bool end_trap();

private:
    Display *m_display = nullptr;
};

} // namespace os_bridge
