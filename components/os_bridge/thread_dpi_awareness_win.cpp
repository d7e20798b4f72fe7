#include "components/os_bridge/thread_dpi_awareness_win.h"

namespace os_bridge {

namespace {

using SetContextFunction = DPI_AWARENESS_CONTEXT(WINAPI *)(DPI_AWARENESS_CONTEXT);

// Looked up rather than linked: a Windows 10 before version 1607 lacks the call, and the
// program must still start there (it then sees what the process declared).
SetContextFunction set_thread_context()
{
    static const SetContextFunction function = [] {
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        return user32 ? reinterpret_cast<SetContextFunction>(reinterpret_cast<void (*)()>(
                   GetProcAddress(user32, "SetThreadDpiAwarenessContext")))
                      : nullptr;
    }();
    return function;
}

} // namespace

ThreadDpiAwareness::ThreadDpiAwareness()
{
    if (const SetContextFunction set = set_thread_context()) {
        m_previous = set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    }
}

ThreadDpiAwareness::~ThreadDpiAwareness()
{
    if (m_previous != nullptr) {
        set_thread_context()(m_previous);
    }
}

} // namespace os_bridge
