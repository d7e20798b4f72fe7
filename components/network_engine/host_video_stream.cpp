#include "components/network_engine/host_video_stream.h"

#include <chrono>

namespace network_engine {

HostVideoStream::HostVideoStream(crypto_protocol::ChannelPtr channel)
    : m_channel(std::move(channel))
{
}

HostVideoStream::~HostVideoStream()
{
    stop();
}

void HostVideoStream::start()
{
    m_stopping = false;
    m_thread = std::thread([this] {
        run();
    });
}

void HostVideoStream::stop()
{
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
}

void HostVideoStream::apply_config(const QJsonObject &config)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (os_bridge::apply_video_config(config, m_settings))
        m_keyframe = true;
    m_settings_changed = true;
}

std::optional<os_bridge::MonitorInfo> HostVideoStream::current_monitor() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_monitor;
}

QJsonArray HostVideoStream::monitors_json() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QJsonArray out;
    for (const os_bridge::MonitorInfo &m : m_monitors) {
        QJsonObject o;
        o.insert(QStringLiteral("index"), m.index);
        o.insert(QStringLiteral("x"), m.x);
        o.insert(QStringLiteral("y"), m.y);
        o.insert(QStringLiteral("width"), m.width);
        o.insert(QStringLiteral("height"), m.height);
        o.insert(QStringLiteral("primary"), m.primary);
        out.append(o);
    }
    return out;
}

QString HostVideoStream::encoder_name() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_encoder_name;
}

void HostVideoStream::publish(
    os_bridge::ScreenCapturer &capturer, const os_bridge::VideoEncoder &encoder)
{
    const QVector<os_bridge::MonitorInfo> monitors = capturer.monitors();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_monitors = monitors;
    m_monitor = os_bridge::choose_monitor(monitors, m_settings.monitor_index);
    m_encoder_name = encoder.encoder_name();
}

bool HostVideoStream::send_one(
    os_bridge::ScreenCapturer &capturer, os_bridge::VideoEncoder &encoder)
{
    os_bridge::VideoSettings settings;
    bool changed = false;
    bool keyframe = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        settings = m_settings;
        changed = std::exchange(m_settings_changed, false);
        keyframe = std::exchange(m_keyframe, false);
    }
    if (changed)
        encoder.set_settings(settings);
    if (keyframe)
        encoder.request_keyframe();
    const std::optional<os_bridge::CapturedFrame> frame = capturer.capture(settings.monitor_index);
    if (changed || !m_monitor)
        publish(capturer, encoder);
    if (!frame)
        return true; // a failed grab is retried on the next tick
    if (const std::optional<QByteArray> payload = encoder.encode(*frame))
        m_channel->send_packet(crypto_protocol::MSG_VIDEO_FRAME, *payload);
    return true;
}

void HostVideoStream::run()
{
    using namespace std::chrono;
    try {
        os_bridge::ScreenCapturer capturer;
        if (!capturer.available()) {
            // A clear reason instead of a black screen the operator cannot explain.
            QJsonObject notice;
            notice.insert(QStringLiteral("reason"), capturer.error());
            m_channel->close(crypto_protocol::MSG_DISCONNECT, notice);
            return;
        }
        os_bridge::VideoEncoder encoder;
        auto next = steady_clock::now();
        while (!m_stopping.load() && !m_channel->closed()) {
            send_one(capturer, encoder);
            int fps = os_bridge::DEFAULT_VIDEO_FPS;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                fps = std::max(1, m_settings.fps);
            }
            next += microseconds(1000000 / fps);
            const auto now = steady_clock::now();
            if (next < now)
                next = now; // never try to catch up on frames that are already late
            while (!m_stopping.load() && steady_clock::now() < next)
                std::this_thread::sleep_for(
                    std::min<steady_clock::duration>(next - steady_clock::now(), milliseconds(20)));
        }
    } catch (const std::exception &e) {
        QJsonObject notice;
        notice.insert(QStringLiteral("reason"),
            QStringLiteral("Ekran aktarımı durdu: ") + QString::fromUtf8(e.what()));
        m_channel->close(crypto_protocol::MSG_DISCONNECT, notice);
    }
}

} // namespace network_engine
