#include "components/os_bridge/input_desktop_win.h"

namespace os_bridge {

namespace {

constexpr std::chrono::milliseconds CHECK_INTERVAL{250};

std::wstring desktop_name(HDESK desktop)
{
    wchar_t name[256] = {};
    DWORD needed = 0;
    if (!GetUserObjectInformationW(
            desktop, UOI_NAME, name, sizeof name - sizeof name[0], &needed)) {
        return {};
    }
    return name;
}

} // namespace

InputDesktop::InputDesktop() = default;

InputDesktop::~InputDesktop()
{
    // A desktop the thread still uses cannot be closed: back to the one it started on first.
    if (m_opened != nullptr && SetThreadDesktop(m_original)) {
        CloseDesktop(m_opened);
    }
}

bool InputDesktop::follow()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - m_checked < CHECK_INTERVAL) {
        return false;
    }
    m_checked = now;
    // Read on the thread that follows, which need not be the one that made this object.
    if (m_original == nullptr) {
        m_original = GetThreadDesktop(GetCurrentThreadId());
        m_name = desktop_name(m_original);
    }
    HDESK input = OpenInputDesktop(0, FALSE, GENERIC_ALL);
    if (input == nullptr) {
        return false; // not ours to see (the secure desktop without the rights): stay
    }
    const std::wstring name = desktop_name(input);
    if (name.empty() || name == m_name || !SetThreadDesktop(input)) {
        CloseDesktop(input);
        return false;
    }
    if (m_opened != nullptr) {
        CloseDesktop(m_opened);
    }
    m_opened = input;
    m_name = name;
    return true;
}

} // namespace os_bridge
