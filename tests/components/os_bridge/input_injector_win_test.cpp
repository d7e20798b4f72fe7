// Input injection on Windows: clicks, the wheel, keys, combinations and Turkish text reach a
// window of the test, the pointer stays inside the operator's monitor, and Ctrl+Alt+Del goes to
// the service's event instead of the keyboard.
#include <algorithm>
#include <memory>

#include <QStringList>

#include <gtest/gtest.h>
#include <windows.h>

#include "components/os_bridge.h"
#include "test_window_win.h"

using namespace os_bridge;

namespace {

const RECT WINDOW{300, 200, 540, 360};

MouseAction mouse(MouseAction::Kind kind, int x, int y, MouseButton button = MouseButton::Left)
{
    MouseAction a;
    a.kind = kind;
    a.x = x;
    a.y = y;
    a.button = button;
    return a;
}

KeyAction keys(KeyAction::Kind kind, const QStringList &names)
{
    KeyAction a;
    a.kind = kind;
    a.keys = names;
    return a;
}

// Whether the pointer gets to (x, y), waiting a moment for the system to move it.
bool pointer_reaches(int x, int y)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        POINT p{};
        GetCursorPos(&p);
        if (p.x == x && p.y == y) {
            return true;
        }
        Sleep(10);
    }
    return false;
}

bool has(const std::vector<WindowMessage> &messages, UINT message)
{
    return std::any_of(messages.begin(), messages.end(), [message](const WindowMessage &m) {
        return m.message == message;
    });
}

std::vector<WPARAM> keys_down(const std::vector<WindowMessage> &messages)
{
    std::vector<WPARAM> down;
    for (const WindowMessage &m : messages) {
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
            down.push_back(m.wparam);
        }
    }
    return down;
}

} // namespace

class InputInjectorWin : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_window = std::make_unique<TestWindow>(WINDOW); }
    static void TearDownTestSuite() { s_window.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_injector.available()) << m_injector.error().toStdString();
        // Focus by a click into the window, as a user would.
        const POINT at{WINDOW.left + 100, WINDOW.top + 100};
        m_injector.inject(mouse(MouseAction::Kind::Down, at.x, at.y));
        m_injector.inject(mouse(MouseAction::Kind::Up, at.x, at.y));
        s_window->activate();
        ASSERT_TRUE(s_window->wait_for([](const std::vector<WindowMessage> &m) {
            return has(m, WM_LBUTTONUP);
        }));
        s_window->clear_messages();
    }

    static std::unique_ptr<TestWindow> s_window;
    InputInjector m_injector;
};

std::unique_ptr<TestWindow> InputInjectorWin::s_window;

TEST_F(InputInjectorWin, ClicksAndTheWheelArriveWhereSent)
{
    const struct
    {
        MouseButton button;
        UINT down;
        UINT up;
    } buttons[] = {{MouseButton::Left, WM_LBUTTONDOWN, WM_LBUTTONUP},
        {MouseButton::Right, WM_RBUTTONDOWN, WM_RBUTTONUP},
        {MouseButton::Middle, WM_MBUTTONDOWN, WM_MBUTTONUP}};
    for (const auto &b : buttons) {
        s_window->clear_messages();
        const POINT at{WINDOW.left + 30, WINDOW.top + 50};
        m_injector.inject(mouse(MouseAction::Kind::Down, at.x, at.y, b.button));
        m_injector.inject(mouse(MouseAction::Kind::Up, at.x, at.y, b.button));
        ASSERT_TRUE(s_window->wait_for([&](const std::vector<WindowMessage> &m) {
            return has(m, b.up);
        })) << b.down;
        const std::vector<WindowMessage> got = s_window->messages();
        ASSERT_EQ(got.size(), 2u) << b.down;
        EXPECT_EQ(got[0].message, b.down);
        EXPECT_EQ(got[0].x, 30);
        EXPECT_EQ(got[0].y, 50);
        EXPECT_EQ(got[1].message, b.up);
    }

    s_window->clear_messages();
    MouseAction scroll = mouse(MouseAction::Kind::Scroll, WINDOW.left + 10, WINDOW.top + 10);
    scroll.delta = -240;
    m_injector.inject(scroll);
    ASSERT_TRUE(s_window->wait_for([](const std::vector<WindowMessage> &m) {
        return has(m, WM_MOUSEWHEEL);
    }));
    EXPECT_EQ(s_window->messages().front().wheel, -240);
}

TEST_F(InputInjectorWin, TurkishTextArrivesAsTyped)
{
    KeyAction text;
    text.kind = KeyAction::Kind::Text;
    text.text = QString::fromUtf8("Türkçe yazı: ğüşıöç ĞÜŞİÖÇ 7,€ 😀");
    m_injector.inject(text);
    const std::u16string expected = text.text.toStdU16String();
    std::u16string typed;
    const bool arrived = s_window->wait_for([&](const std::vector<WindowMessage> &m) {
        typed.clear();
        for (const WindowMessage &message : m) {
            if (message.message == WM_CHAR) {
                typed.push_back(char16_t(message.wparam));
            }
        }
        return typed.size() >= expected.size();
    });
    EXPECT_TRUE(arrived);
    EXPECT_EQ(QString::fromStdU16String(typed), text.text);
}

TEST_F(InputInjectorWin, KeysAndCombinationsArrive)
{
    const struct
    {
        KeyAction action;
        std::vector<WPARAM> down;
    } cases[] = {
        {keys(KeyAction::Kind::Press, {"Return"}), {VK_RETURN}},
        {keys(KeyAction::Kind::Press, {"F5"}), {VK_F5}},
        {keys(KeyAction::Kind::Press, {"PageDown"}), {VK_NEXT}},
        {keys(KeyAction::Kind::Press, {"Super_L"}), {VK_LWIN}},
        {keys(KeyAction::Kind::Combo, {"Alt", "Tab"}), {VK_MENU, VK_TAB}},
        {keys(KeyAction::Kind::Combo, {"Control", "a"}), {VK_CONTROL, 'A'}},
        {keys(KeyAction::Kind::Combo, {"Shift", "Left"}), {VK_SHIFT, VK_LEFT}},
    };
    for (const auto &c : cases) {
        s_window->clear_messages();
        s_window->activate();
        m_injector.inject(c.action);
        const bool arrived = s_window->wait_for([&](const std::vector<WindowMessage> &m) {
            return keys_down(m).size() >= c.down.size();
        });
        const QString name = c.action.keys.join(QLatin1Char('+'));
        EXPECT_TRUE(arrived) << name.toStdString();
        EXPECT_EQ(keys_down(s_window->messages()), c.down) << name.toStdString();
    }

    // The character key of a shortcut comes while Control is held.
    s_window->clear_messages();
    m_injector.inject(keys(KeyAction::Kind::Combo, {"Control", "c"}));
    ASSERT_TRUE(s_window->wait_for([](const std::vector<WindowMessage> &m) {
        return keys_down(m).size() >= 2;
    }));
    const std::vector<WindowMessage> got = s_window->messages();
    const auto c = std::find_if(got.begin(), got.end(), [](const WindowMessage &m) {
        return m.message == WM_KEYDOWN && m.wparam == 'C';
    });
    ASSERT_NE(c, got.end());
    EXPECT_TRUE(c->control);
}

TEST_F(InputInjectorWin, ThePointerStaysInsideTheMonitor)
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    m_injector.inject(mouse(MouseAction::Kind::Move, 50000, -40));
    EXPECT_TRUE(pointer_reaches(width - 1, 0));

    // Relative to a monitor that is not at the origin.
    const MonitorInfo part{
        1, WINDOW.left, WINDOW.top, WINDOW.right - WINDOW.left, WINDOW.bottom - WINDOW.top, false};
    m_injector.set_monitor(part);
    m_injector.inject(mouse(MouseAction::Kind::Move, -10, 1000));
    EXPECT_TRUE(pointer_reaches(WINDOW.left, WINDOW.bottom - 1));
    m_injector.inject(mouse(MouseAction::Kind::Move, 20, 30));
    EXPECT_TRUE(pointer_reaches(WINDOW.left + 20, WINDOW.top + 30));

    // Every column and row of the screen, not just a few points: the scaling to SendInput's
    // 0..65535 must not lose a pixel anywhere.
    m_injector.set_monitor(MonitorInfo{0, 0, 0, width, height, true});
    int missed = 0;
    for (int x = 0; x < width; ++x) {
        m_injector.inject(mouse(MouseAction::Kind::Move, x, x % height));
        missed += !pointer_reaches(x, x % height);
    }
    EXPECT_EQ(missed, 0);
}

TEST_F(InputInjectorWin, ControlAltDeleteGoesToTheServiceEvent)
{
    const KeyAction cad = keys(KeyAction::Kind::Combo, {"Control", "Alt", "Delete"});
    // No service: a clear text for the operator, and no keys sent instead.
    m_injector.inject(cad);
    EXPECT_EQ(m_injector.error(),
        QString::fromUtf8("Ctrl+Alt+Del gönderilemedi: Quorvel hizmeti bu bilgisayarda "
                          "çalışmıyor. Hizmeti kurup başlatın."));

    // An event nobody may set: the operator learns that the rights are missing.
    ACL empty{};
    SECURITY_DESCRIPTOR nobody{};
    ASSERT_TRUE(InitializeAcl(&empty, sizeof empty, ACL_REVISION));
    ASSERT_TRUE(InitializeSecurityDescriptor(&nobody, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&nobody, TRUE, &empty, FALSE));
    SECURITY_ATTRIBUTES locked{sizeof(SECURITY_ATTRIBUTES), &nobody, FALSE};
    HANDLE event = CreateEventW(&locked, FALSE, FALSE, L"Global\\Quorvel_SAS");
    ASSERT_NE(event, nullptr);
    m_injector.inject(cad);
    EXPECT_EQ(m_injector.error(),
        QString::fromUtf8("Ctrl+Alt+Del gönderilemedi: bunun için uygulamanın Quorvel "
                          "hizmetiyle ya da yönetici olarak çalışması gerekir."));
    EXPECT_EQ(WaitForSingleObject(event, 0), DWORD(WAIT_TIMEOUT));
    CloseHandle(event);

    // The service's event, as the service makes it (auto reset, not set).
    event = CreateEventW(nullptr, FALSE, FALSE, L"Global\\Quorvel_SAS");
    ASSERT_NE(event, nullptr);
    m_injector.inject(cad);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(m_injector.error().isEmpty()) << m_injector.error().toStdString();
    CloseHandle(event);

    // Sync: a key sent after them arrives, and none of the three came before it.
    m_injector.inject(keys(KeyAction::Kind::Press, {"Escape"}));
    ASSERT_TRUE(s_window->wait_for([](const std::vector<WindowMessage> &m) {
        return !keys_down(m).empty();
    }));
    EXPECT_EQ(keys_down(s_window->messages()), std::vector<WPARAM>{VK_ESCAPE});
}
