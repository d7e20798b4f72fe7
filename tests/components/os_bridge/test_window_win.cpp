#include "test_window_win.h"

namespace {

constexpr wchar_t CLASS_NAME[] = L"QuorvelOsBridgeTestWindow";
constexpr UINT SHADE_MESSAGE = WM_APP + 1;
constexpr UINT ACTIVATE_MESSAGE = WM_APP + 2;

const unsigned QUADRANTS[2][4] = {
    {0xC81E28, 0x14B43C, 0x1E3CD2, 0xF0DC14},
    {0x6040A0, 0xA06040, 0x40A060, 0x202020},
};

} // namespace

TestWindow::TestWindow(const RECT &rect)
    : m_rect(rect)
{
    m_thread = std::thread([this] {
        _run();
    });
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] {
        return m_ready;
    });
}

TestWindow::~TestWindow()
{
    if (m_hwnd != nullptr) {
        PostMessageW(m_hwnd, WM_CLOSE, 0, 0);
    }
    m_thread.join();
}

unsigned TestWindow::colour_at(int x, int y) const
{
    const bool right = x >= (m_rect.right - m_rect.left) / 2;
    const bool bottom = y >= (m_rect.bottom - m_rect.top) / 2;
    return QUADRANTS[m_shade][(bottom ? 2 : 0) + (right ? 1 : 0)];
}

void TestWindow::set_shade(int shade)
{
    SendMessageW(m_hwnd, SHADE_MESSAGE, WPARAM(shade), 0);
}

void TestWindow::activate()
{
    SendMessageW(m_hwnd, ACTIVATE_MESSAGE, 0, 0);
}

std::vector<WindowMessage> TestWindow::messages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

void TestWindow::clear_messages()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.clear();
}

bool TestWindow::wait_for(const std::function<bool(const std::vector<WindowMessage> &)> &done,
    std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] {
        return done(m_messages);
    });
}

void TestWindow::_record(const WindowMessage &message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.push_back(message);
    m_changed.notify_all();
}

void TestWindow::_paint(HDC dc) const
{
    const int w = m_rect.right - m_rect.left;
    const int h = m_rect.bottom - m_rect.top;
    for (int q = 0; q < 4; ++q) {
        const RECT part{
            (q % 2) * (w / 2), (q / 2) * (h / 2), (q % 2) ? w : w / 2, (q / 2) ? h : h / 2};
        const unsigned c = QUADRANTS[m_shade][q];
        HBRUSH brush = CreateSolidBrush(RGB((c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff));
        FillRect(dc, &part, brush);
        DeleteObject(brush);
    }
}

LRESULT CALLBACK TestWindow::_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto *self = reinterpret_cast<TestWindow *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    WindowMessage record;
    record.message = message;
    record.wparam = wparam;
    record.control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        record.x = short(LOWORD(lparam));
        record.y = short(HIWORD(lparam));
        self->_record(record);
        return 0;
    case WM_MOUSEWHEEL:
        record.wheel = GET_WHEEL_DELTA_WPARAM(wparam);
        self->_record(record);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
        self->_record(record);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        self->_paint(dc);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case SHADE_MESSAGE:
        self->m_shade = int(wparam) % 2;
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
        GdiFlush();
        return 0;
    case ACTIVATE_MESSAGE:
        SetForegroundWindow(hwnd);
        SetFocus(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

void TestWindow::_run()
{
    WNDCLASSW type{};
    type.lpfnWndProc = _procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = CLASS_NAME;
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&type);
    m_hwnd = CreateWindowExW(WS_EX_TOPMOST, CLASS_NAME, L"os_bridge test", WS_POPUP, m_rect.left,
        m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, nullptr, nullptr,
        type.hInstance, nullptr);
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, LONG_PTR(this));
    ShowWindow(m_hwnd, SW_SHOW);
    UpdateWindow(m_hwnd);
    SetForegroundWindow(m_hwnd);
    SetFocus(m_hwnd);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ready = true;
        m_changed.notify_all();
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    m_hwnd = nullptr;
}
