// TestWindow - a plain Win32 window of the test on a thread of its own: it shows a pattern of
// four flat quadrants, so a pixel's colour says where in the window it is, and records the
// mouse and key messages it gets.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <windows.h>

struct WindowMessage
{
    UINT message = 0;
    int x = 0; ///< client coordinates of mouse messages
    int y = 0;
    WPARAM wparam = 0; ///< the key, the character unit, or the wheel delta (signed, in wheel)
    int wheel = 0;
    bool control = false; ///< Ctrl was down when the message was handled
};

class TestWindow
{
public:
    /// Shows the window at rect (screen pixels), topmost, with the keyboard focus.
    explicit TestWindow(const RECT &rect);
    ~TestWindow();
    TestWindow(const TestWindow &) = delete;
    TestWindow &operator=(const TestWindow &) = delete;

    const RECT &rect() const { return m_rect; }
    /// The colour shown at (x, y) of the window, as 0xRRGGBB, for the current shade.
    unsigned colour_at(int x, int y) const;
    /// Paints the pattern in another shade, so that the screen changes.
    void set_shade(int shade);
    /// Gives the window the keyboard focus again.
    void activate();

    std::vector<WindowMessage> messages() const;
    void clear_messages();
    /// Waits (at most timeout) until done says the messages so far are complete.
    bool wait_for(const std::function<bool(const std::vector<WindowMessage> &)> &done,
        std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    static LRESULT CALLBACK _procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    void _run();
    void _paint(HDC dc) const;
    void _record(const WindowMessage &message);

    RECT m_rect;
    int m_shade = 0;
    HWND m_hwnd = nullptr;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<WindowMessage> m_messages;
    bool m_ready = false;
    std::thread m_thread;
};
