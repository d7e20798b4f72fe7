// ThreadDpiAwareness - makes the calling thread per-monitor DPI aware for as long as it lives,
// so that monitor rectangles, cursor positions, grabs and injected coordinates are physical
// pixels, whatever awareness the process itself declared.
#pragma once

#include <windows.h>

namespace os_bridge {

class ThreadDpiAwareness
{
public:
    ThreadDpiAwareness();
    ~ThreadDpiAwareness();
    ThreadDpiAwareness(const ThreadDpiAwareness &) = delete;
    ThreadDpiAwareness &operator=(const ThreadDpiAwareness &) = delete;

private:
    DPI_AWARENESS_CONTEXT m_previous = nullptr;
};

} // namespace os_bridge
