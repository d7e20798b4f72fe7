// Input injection on Windows through SendInput: absolute pointer positions over the virtual
// desktop, keys by virtual-key and scan code, text as Unicode key events, and Ctrl+Alt+Del
// through the service.
#include <vector>

#include <QString>
#include <QStringList>

#include <windows.h>

#include "components/os_bridge.h"
#include "components/os_bridge/desktop_coordinates.h"
#include "components/os_bridge/input_desktop_win.h"
#include "components/os_bridge/secure_attention_win.h"
#include "components/os_bridge/thread_dpi_awareness_win.h"
#include "components/os_bridge/win_key_plan.h"

namespace os_bridge {

// The key plan carries the system's codes without its headers.
static_assert(win_vk::BACK == VK_BACK && win_vk::TAB == VK_TAB && win_vk::RETURN == VK_RETURN);
static_assert(
    win_vk::SHIFT == VK_SHIFT && win_vk::CONTROL == VK_CONTROL && win_vk::MENU == VK_MENU);
static_assert(win_vk::ESCAPE == VK_ESCAPE && win_vk::PRIOR == VK_PRIOR && win_vk::NEXT == VK_NEXT);
static_assert(win_vk::END == VK_END && win_vk::HOME == VK_HOME && win_vk::LEFT == VK_LEFT);
static_assert(win_vk::UP == VK_UP && win_vk::RIGHT == VK_RIGHT && win_vk::DOWN == VK_DOWN);
static_assert(win_vk::DELETE_KEY == VK_DELETE && win_vk::LWIN == VK_LWIN);
static_assert(win_vk::F1 == VK_F1 && win_vk::F12 == VK_F12 && VK_F12 - VK_F1 == 11);

namespace {

DesktopRect virtual_desktop()
{
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
        GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

DWORD button_flag(MouseButton button, bool down)
{
    switch (button) {
    case MouseButton::Middle:
        return down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP;
    case MouseButton::Right:
        return down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
    case MouseButton::Left:
        break;
    }
    return down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
}

INPUT key_input(const WinKeyEvent &event)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = event.vk;
    input.ki.wScan = event.scan;
    input.ki.dwFlags = (event.up ? KEYEVENTF_KEYUP : 0)
        | (event.extended ? KEYEVENTF_EXTENDEDKEY : 0) | (event.unicode ? KEYEVENTF_UNICODE : 0);
    return input;
}

// How the layout of the window the user types into makes a character.
std::optional<WinCharKey> char_key(char16_t c)
{
    const HKL layout = GetKeyboardLayout(GetWindowThreadProcessId(GetForegroundWindow(), nullptr));
    const SHORT scanned = VkKeyScanExW(wchar_t(c), layout);
    if (scanned == -1) {
        return std::nullopt;
    }
    const unsigned state = unsigned(scanned) >> 8;
    WinCharKey key;
    key.key.vk = std::uint16_t(scanned & 0xff);
    key.key.scan = std::uint16_t(MapVirtualKeyExW(key.key.vk, MAPVK_VK_TO_VSC, layout));
    key.shift = (state & 1) != 0;
    key.ctrl = (state & 2) != 0;
    key.alt = (state & 4) != 0;
    return key;
}

void send(std::vector<INPUT> &inputs)
{
    if (!inputs.empty()) {
        // One call: nothing the local user does comes in between.
        SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
    }
}

} // namespace

struct InputInjector::Impl
{
    MonitorInfo monitor;
    QString error;
    InputDesktop desktop;

    INPUT move_to(int x, int y) const
    {
        const DesktopRect area = virtual_desktop();
        const QPoint at = normalised_point(desktop_point(monitor, x, y, area), area);
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
        input.mi.dx = at.x();
        input.mi.dy = at.y();
        return input;
    }

    void press(const QStringList &keys)
    {
        if (is_secure_attention(keys)) {
            error = request_secure_attention();
            return;
        }
        if (const auto events = win_key_events(keys, char_key)) {
            std::vector<INPUT> inputs;
            for (const WinKeyEvent &event : *events) {
                inputs.push_back(key_input(event));
            }
            send(inputs);
        }
    }

    void type(const QString &text)
    {
        std::vector<INPUT> inputs;
        for (const WinKeyEvent &event : win_text_events(text)) {
            inputs.push_back(key_input(event));
        }
        send(inputs);
    }
};

InputInjector::InputInjector()
    : m_impl(std::make_unique<Impl>())
{
    ThreadDpiAwareness dpi;
    const DesktopRect area = virtual_desktop();
    m_impl->monitor.x = area.x;
    m_impl->monitor.y = area.y;
    m_impl->monitor.width = area.width;
    m_impl->monitor.height = area.height;
    m_impl->monitor.primary = true;
}

InputInjector::~InputInjector() = default;

bool InputInjector::available() const
{
    return true;
}

QString InputInjector::error() const
{
    return m_impl->error;
}

void InputInjector::set_monitor(const MonitorInfo &monitor)
{
    m_impl->monitor = monitor;
}

void InputInjector::inject(const MouseAction &action)
{
    ThreadDpiAwareness dpi;
    Impl &d = *m_impl;
    d.desktop.follow();
    // One event carries the position and the button or wheel, so the press lands where the
    // pointer was sent even while the system is still moving it there.
    INPUT input = d.move_to(action.x, action.y);
    switch (action.kind) {
    case MouseAction::Kind::Move:
        break;
    case MouseAction::Kind::Down:
    // The canvas sends down, up, dblclick, up for a double click: the dblclick is the second
    // press, and the up after it releases it.
    case MouseAction::Kind::DoubleClick:
        input.mi.dwFlags |= button_flag(action.button, true);
        break;
    case MouseAction::Kind::Up:
        input.mi.dwFlags |= button_flag(action.button, false);
        break;
    case MouseAction::Kind::Scroll:
        // Windows takes fine wheel steps as they come: 120 is one notch, as in the event.
        if (action.delta != 0) {
            input.mi.dwFlags |= MOUSEEVENTF_WHEEL;
            input.mi.mouseData = DWORD(action.delta);
        }
        break;
    }
    SendInput(1, &input, sizeof(INPUT));
}

void InputInjector::inject(const KeyAction &action)
{
    ThreadDpiAwareness dpi;
    Impl &d = *m_impl;
    d.desktop.follow();
    switch (action.kind) {
    case KeyAction::Kind::Press:
    case KeyAction::Kind::Combo:
        d.press(action.keys);
        break;
    case KeyAction::Kind::Text:
        d.type(action.text);
        break;
    }
}

} // namespace os_bridge
