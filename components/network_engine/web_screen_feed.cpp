#include "components/network_engine/web_screen_feed.h"

#include <stdexcept>

#include "components/os_bridge.h"

namespace network_engine {

namespace {

// A screen-frame payload starts with a fixed header: magic "QVF1", codec (2 = JPEG) and the
// frame's numbers (docs/protocol.md, "Screen frames"). The browser only wants the JPEG.
constexpr int FRAME_HEADER_BYTES = 28;
constexpr char JPEG_CODEC = 2;

std::optional<QByteArray> jpeg_of(const QByteArray &payload)
{
    if (payload.size() <= FRAME_HEADER_BYTES || !payload.startsWith("QVF1")
        || payload.at(4) != JPEG_CODEC)
        return std::nullopt;
    return payload.mid(FRAME_HEADER_BYTES);
}

} // namespace

WebScreenFeed::~WebScreenFeed()
{
    stop();
}

void WebScreenFeed::start()
{
    if (m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = false;
    }
    m_thread = std::thread([this] {
        run();
    });
}

void WebScreenFeed::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_jpeg.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

std::optional<QByteArray> WebScreenFeed::latest()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_last_request = Clock::now();
    m_wake.notify_all();
    if (m_jpeg.isEmpty())
        return std::nullopt;
    return m_jpeg;
}

void WebScreenFeed::grab(os_bridge::ScreenCapturer &capturer, os_bridge::VideoEncoder &encoder)
{
    const std::optional<os_bridge::CapturedFrame> frame = capturer.capture(0);
    if (!frame)
        return;
    std::optional<QByteArray> payload;
    try {
        payload = encoder.encode(*frame);
    } catch (const std::runtime_error &) {
        return;
    }
    // No payload: the screen did not change, and the picture held is still right.
    if (const std::optional<QByteArray> jpeg = payload ? jpeg_of(*payload) : std::nullopt) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jpeg = *jpeg;
    }
}

void WebScreenFeed::run()
{
    // The capturer belongs to this thread alone: its display connection is not shared.
    os_bridge::ScreenCapturer capturer;
    os_bridge::VideoEncoder encoder;
    os_bridge::VideoSettings settings;
    settings.codec = QStringLiteral("jpeg");
    settings.quality = 60;
    settings.scale_factor = 0.5;
    encoder.set_settings(settings);
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        if (Clock::now() - m_last_request > IDLE_AFTER) {
            m_wake.wait(lock, [this] {
                return m_stopping || Clock::now() - m_last_request <= IDLE_AFTER;
            });
            // After a pause the first picture must not be skipped as unchanged.
            encoder.request_keyframe();
            continue;
        }
        lock.unlock();
        if (capturer.available())
            grab(capturer, encoder);
        lock.lock();
        m_wake.wait_for(lock, FRAME_INTERVAL, [this] {
            return m_stopping;
        });
    }
}

} // namespace network_engine
