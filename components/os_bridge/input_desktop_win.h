// InputDesktop - keeps the calling thread on the desktop that takes input: the user's, or the
// secure desktop of the lock screen and of elevation prompts. Grabs and injected input reach
// only the thread's own desktop, and the system lets the thread move only when it runs with
// the rights to (the agent the service starts does) and has no windows.
#pragma once

#include <chrono>
#include <string>

#include <windows.h>

namespace os_bridge {

class InputDesktop
{
public:
    InputDesktop();
    ~InputDesktop();
    InputDesktop(const InputDesktop &) = delete;
    InputDesktop &operator=(const InputDesktop &) = delete;

    /// Moves the thread to the input desktop when that is another one now (looked at a few
    /// times a second at most). True when the thread moved: handles of the old desktop (its
    /// screen DC, a duplication) no longer show the screen.
    bool follow();

private:
    HDESK m_original = nullptr; // the thread's own, which is not ours to close
    HDESK m_opened = nullptr; // the desktop this object moved the thread to, if any
    std::wstring m_name;
    std::chrono::steady_clock::time_point m_checked{};
};

} // namespace os_bridge
