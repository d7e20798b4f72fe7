// WebScreenFeed - the view-only picture of this screen for the local web console: a thread of
// its own grabs and JPEG-encodes the primary monitor a few times a second, but only while a
// browser has asked for the picture recently. Requests take the newest picture and never wait
// for a grab.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <QByteArray>

namespace os_bridge {
class ScreenCapturer;
class VideoEncoder;
} // namespace os_bridge

namespace network_engine {

class WebScreenFeed
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds FRAME_INTERVAL{200};
    /// Grabbing stops when no browser asked for this long.
    static constexpr std::chrono::seconds IDLE_AFTER{3};

    WebScreenFeed() = default;
    ~WebScreenFeed();
    WebScreenFeed(const WebScreenFeed &) = delete;
    WebScreenFeed &operator=(const WebScreenFeed &) = delete;

    void start();
    /// Ends the thread and waits for it; the last picture is dropped.
    void stop();

    /// The newest JPEG, or no value while none was grabbed (yet, or capture is unavailable).
    /// Also keeps the thread grabbing. Any thread.
    std::optional<QByteArray> latest();

private:
    void run();
    void grab(os_bridge::ScreenCapturer &capturer, os_bridge::VideoEncoder &encoder);

    std::thread m_thread;
    std::mutex m_mutex; // guards everything below
    std::condition_variable m_wake;
    bool m_stopping = false;
    Clock::time_point m_last_request{};
    QByteArray m_jpeg;
};

} // namespace network_engine
