// Screen capture on Windows against the real desktop: a window of the test shows a known
// pattern, and the capturer must see it pixel for pixel, with the cursor drawn in, through
// desktop duplication where the system grants it and GDI where it does not.
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include <d3d11.h>
#include <dxgi1_2.h>
#include <gtest/gtest.h>
#include <windows.h>
#include <wrl/client.h>

#include "components/os_bridge.h"
#include "test_window_win.h"

using namespace os_bridge;
using Microsoft::WRL::ComPtr;

namespace {

const RECT WINDOW{300, 200, 540, 360};

unsigned pixel(const CapturedFrame &frame, int x, int y)
{
    const std::uint8_t *p = frame.bgrx + std::size_t(y) * frame.stride + std::size_t(x) * 4;
    return (unsigned(p[2]) << 16) | (unsigned(p[1]) << 8) | p[0];
}

// What the system itself answers when asked to duplicate the primary monitor.
HRESULT duplication_answer()
{
    ComPtr<IDXGIFactory1> factory;
    ComPtr<IDXGIAdapter1> adapter;
    ComPtr<IDXGIOutput> output;
    ComPtr<IDXGIOutput1> output1;
    ComPtr<ID3D11Device> device;
    ComPtr<IDXGIOutputDuplication> duplication;
    HRESULT hr = CreateDXGIFactory1(__uuidof(IDXGIFactory1), &factory);
    if (SUCCEEDED(hr)) {
        hr = factory->EnumAdapters1(0, &adapter);
    }
    if (SUCCEEDED(hr)) {
        hr = adapter->EnumOutputs(0, &output);
    }
    if (SUCCEEDED(hr)) {
        hr = output.As(&output1);
    }
    if (SUCCEEDED(hr)) {
        hr = D3D11CreateDevice(adapter.Get(), D3D_DRIVER_TYPE_UNKNOWN, nullptr, 0, nullptr, 0,
            D3D11_SDK_VERSION, &device, nullptr, nullptr);
    }
    if (SUCCEEDED(hr)) {
        hr = output1->DuplicateOutput(device.Get(), &duplication);
    }
    return hr;
}

bool cursor_shown_at(const POINT &at)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        CURSORINFO info{};
        info.cbSize = sizeof info;
        if (GetCursorInfo(&info) && (info.flags & CURSOR_SHOWING) != 0 && info.hCursor != nullptr
            && info.ptScreenPos.x == at.x && info.ptScreenPos.y == at.y) {
            return true;
        }
        Sleep(10);
    }
    return false;
}

} // namespace

class ScreenCapturerWin : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_window = std::make_unique<TestWindow>(WINDOW); }
    static void TearDownTestSuite() { s_window.reset(); }

    // Captures until the window shows its pattern in the current shade (it may still be
    // coming up), at most a few seconds.
    std::optional<CapturedFrame> capture_pattern()
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::optional<CapturedFrame> frame = m_capturer.capture(0);
            if (frame && pixel(*frame, WINDOW.left + 5, WINDOW.top + 5) == s_window->colour_at(5, 5)
                && pixel(*frame, WINDOW.right - 5, WINDOW.bottom - 5)
                    == s_window->colour_at(
                        WINDOW.right - WINDOW.left - 5, WINDOW.bottom - WINDOW.top - 5)) {
                return frame;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::nullopt;
    }

    static std::unique_ptr<TestWindow> s_window;
    ScreenCapturer m_capturer;
};

std::unique_ptr<TestWindow> ScreenCapturerWin::s_window;

TEST_F(ScreenCapturerWin, MonitorsStartWithThePrimary)
{
    ASSERT_TRUE(m_capturer.available()) << m_capturer.error().toStdString();
    const QVector<MonitorInfo> monitors = m_capturer.monitors();
    ASSERT_FALSE(monitors.isEmpty());
    EXPECT_EQ(monitors[0].index, 0);
    EXPECT_TRUE(monitors[0].primary);
    EXPECT_EQ(monitors[0].x, 0);
    EXPECT_EQ(monitors[0].y, 0);
    EXPECT_EQ(monitors[0].width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(monitors[0].height, GetSystemMetrics(SM_CYSCREEN));
    for (int i = 0; i < monitors.size(); ++i) {
        EXPECT_EQ(monitors[i].index, i);
    }
}

TEST_F(ScreenCapturerWin, CapturesTheWindowPixelForPixel)
{
    s_window->set_shade(0);
    SetCursorPos(5, 5); // away from the pattern
    const std::optional<CapturedFrame> frame = capture_pattern();
    ASSERT_TRUE(frame.has_value()) << m_capturer.error().toStdString();
    EXPECT_EQ(frame->monitor_index, 0);
    EXPECT_EQ(frame->width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(frame->height, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_GE(frame->stride, frame->width * 4);
    EXPECT_GT(frame->capture_time_us, 0);
    int wrong = 0;
    for (int y = 0; y < WINDOW.bottom - WINDOW.top; ++y) {
        for (int x = 0; x < WINDOW.right - WINDOW.left; ++x) {
            wrong += pixel(*frame, WINDOW.left + x, WINDOW.top + y) != s_window->colour_at(x, y);
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(ScreenCapturerWin, DuplicatesWhereTheSystemLetsItElseCopiesThroughGdi)
{
    const HRESULT answer = duplication_answer();
    s_window->set_shade(0);
    SetCursorPos(5, 5);
    // Under wine the answer is E_NOTIMPL: the capturer must have fallen back to GDI by itself,
    // and stay there frame after frame.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(capture_pattern().has_value()) << "round " << round;
        EXPECT_EQ(m_capturer.uses_shared_memory(), SUCCEEDED(answer))
            << "round " << round << ", DuplicateOutput answered 0x" << std::hex << answer;
    }
}

TEST_F(ScreenCapturerWin, DrawsTheCursorIn)
{
    s_window->set_shade(0);
    SetCursorPos(5, 5);
    ASSERT_TRUE(capture_pattern().has_value());
    const POINT inside{WINDOW.left + 60, WINDOW.top + 40};
    SetCursorPos(inside.x, inside.y);
    // The window sets its cursor once it has seen the pointer come in.
    ASSERT_TRUE(cursor_shown_at(inside));
    const std::optional<CapturedFrame> frame = m_capturer.capture(0);
    ASSERT_TRUE(frame.has_value());
    int changed = 0;
    for (int dy = -16; dy <= 16; ++dy) {
        for (int dx = -16; dx <= 16; ++dx) {
            const int x = inside.x + dx;
            const int y = inside.y + dy;
            changed += pixel(*frame, x, y) != s_window->colour_at(x - WINDOW.left, y - WINDOW.top);
        }
    }
    EXPECT_GT(changed, 10) << "no cursor pixels around the pointer";
}

TEST_F(ScreenCapturerWin, ChangesWakeTheWaitAndAStillScreenDoesNot)
{
    s_window->set_shade(0);
    SetCursorPos(5, 5);
    ASSERT_TRUE(capture_pattern().has_value());
    ASSERT_TRUE(m_capturer.tracks_changes());
    bool still = false;
    for (int i = 0; i < 100 && !still; ++i) {
        still = !m_capturer.wait_for_change(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(still) << "the screen never went quiet";

    s_window->set_shade(1);
    EXPECT_TRUE(m_capturer.wait_for_change(std::chrono::seconds(5)));
    const std::optional<CapturedFrame> frame = capture_pattern();
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(pixel(*frame, WINDOW.left + 10, WINDOW.top + 10), s_window->colour_at(10, 10));

    // The pointer is part of the picture: moving it counts as a change too.
    still = false;
    for (int i = 0; i < 100 && !still; ++i) {
        still = !m_capturer.wait_for_change(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(still);
    SetCursorPos(9, 11);
    EXPECT_TRUE(m_capturer.wait_for_change(std::chrono::milliseconds(50)));
    s_window->set_shade(0);
}
