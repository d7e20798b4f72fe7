// HostVideoStream - the thread that captures the chosen monitor when it changes, encodes the
// frame and sends it to one operator, at most at the frame rate the operator asked for.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <QJsonArray>
#include <QJsonObject>

#include "components/crypto_protocol.h"
#include "components/os_bridge.h"

namespace network_engine {

class HostVideoStream
{
public:
    explicit HostVideoStream(crypto_protocol::ChannelPtr channel);
    ~HostVideoStream();
    HostVideoStream(const HostVideoStream &) = delete;
    HostVideoStream &operator=(const HostVideoStream &) = delete;

    void start();
    /// Ends the thread and waits for it.
    void stop();

    /// Takes the keys of one VideoConfig record from the operator. Any thread.
    void apply_config(const QJsonObject &config);
    /// The monitor being streamed, for mapping input into it; no value before the first grab.
    std::optional<os_bridge::MonitorInfo> current_monitor() const;
    /// The monitors as SystemInfo lists them ({"index", "x", "y", "width", "height", "primary"}).
    QJsonArray monitors_json() const;
    /// "libx264" or "jpeg", or empty before the first frame.
    QString encoder_name() const;

    /// What the screen did since the last grab, watched until the next one is allowed.
    struct ScreenActivity
    {
        int changes = 0;
        std::chrono::steady_clock::time_point first_change{};
        std::chrono::steady_clock::time_point last_change{};
    };

    /// When to grab: the ideal time of the next grab (one may come a quarter of a frame before
    /// it), the last change seen before the last grab and when the slots last moved back.
    struct GrabPacing
    {
        std::chrono::steady_clock::time_point slot{};
        std::optional<std::chrono::steady_clock::time_point> previous_change;
        std::optional<std::chrono::steady_clock::time_point> last_shift;
    };
    /// Moves pacing past a grab made at grab, activity being what the screen did before it.
    static void pace_after_grab(GrabPacing &pacing, std::chrono::steady_clock::time_point grab,
        const ScreenActivity &activity, std::chrono::microseconds interval);

private:
    void run();
    /// Like _wait_until, noting the screen's changes meanwhile.
    bool _watch_until(os_bridge::ScreenCapturer &capturer,
        std::chrono::steady_clock::time_point until, ScreenActivity &activity) const;
    /// How long to wait for the screen's next change before grabbing; zero to grab now.
    static std::chrono::steady_clock::duration _wait_for_next_change(
        const ScreenActivity &activity, std::chrono::steady_clock::duration longest);
    void _stream(os_bridge::ScreenCapturer &capturer);
    void _await_first_config();
    /// Sleeps until then; false when the stream is to end instead.
    bool _wait_until(std::chrono::steady_clock::time_point until) const;
    bool _grab_due(std::chrono::steady_clock::time_point last_grab) const;
    std::chrono::microseconds _frame_interval() const;
    bool send_one(os_bridge::ScreenCapturer &capturer, os_bridge::VideoEncoder &encoder);
    void publish(os_bridge::ScreenCapturer &capturer, const os_bridge::VideoEncoder &encoder);

    crypto_protocol::ChannelPtr m_channel;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};

    mutable std::mutex m_mutex; // guards everything below
    os_bridge::VideoSettings m_settings;
    bool m_settings_changed = true;
    bool m_keyframe = true;
    bool m_config_seen = false;
    std::condition_variable m_config_arrived;
    std::optional<os_bridge::MonitorInfo> m_monitor;
    QVector<os_bridge::MonitorInfo> m_monitors;
    QString m_encoder_name;
};

} // namespace network_engine
