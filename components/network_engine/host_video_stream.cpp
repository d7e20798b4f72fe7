#include "components/network_engine/host_video_stream.h"

#include <chrono>

namespace network_engine {

namespace {

// How long the first frame waits for the operator's codec offer.
constexpr std::chrono::milliseconds FIRST_CONFIG_WAIT{1000};
// The longest stretch the thread sleeps without looking at a stop request.
constexpr std::chrono::milliseconds STOP_SLICE{20};
// A still screen is grabbed this often anyway, for the encoder's refresh.
constexpr std::chrono::milliseconds REFRESH_GRAB_INTERVAL{1000};

} // namespace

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
    m_config_seen = true;
    m_config_arrived.notify_all();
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

bool HostVideoStream::_wait_until(std::chrono::steady_clock::time_point until) const
{
    using namespace std::chrono;
    while (!m_stopping.load() && !m_channel->closed()) {
        const auto now = steady_clock::now();
        if (now >= until)
            return true;
        std::this_thread::sleep_for(std::min<steady_clock::duration>(until - now, STOP_SLICE));
    }
    return false;
}

void HostVideoStream::_await_first_config()
{
    // The operator's window offers its codec as soon as the session opens; waiting for that
    // offer a moment lets the very first frame be H.264 instead of a large JPEG.
    const auto until = std::chrono::steady_clock::now() + FIRST_CONFIG_WAIT;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_config_seen && !m_stopping.load() && !m_channel->closed()
        && std::chrono::steady_clock::now() < until)
        m_config_arrived.wait_for(lock, STOP_SLICE);
}

bool HostVideoStream::_grab_due(std::chrono::steady_clock::time_point last_grab) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings_changed || m_keyframe
        || std::chrono::steady_clock::now() - last_grab >= REFRESH_GRAB_INTERVAL;
}

std::chrono::microseconds HostVideoStream::_frame_interval() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::chrono::microseconds(1000000 / std::max(1, m_settings.fps));
}

bool HostVideoStream::_watch_until(os_bridge::ScreenCapturer &capturer,
    std::chrono::steady_clock::time_point until, ScreenActivity &activity) const
{
    using namespace std::chrono;
    if (!capturer.tracks_changes())
        return _wait_until(until);
    while (!m_stopping.load() && !m_channel->closed()) {
        const auto now = steady_clock::now();
        if (now >= until)
            return true;
        const auto wait = std::min<steady_clock::duration>(until - now, STOP_SLICE);
        if (capturer.wait_for_change(ceil<milliseconds>(wait))) {
            activity.last_change = steady_clock::now();
            if (activity.changes++ == 0)
                activity.first_change = activity.last_change;
        }
    }
    return false;
}

std::chrono::steady_clock::duration HostVideoStream::_wait_for_next_change(
    const ScreenActivity &activity, std::chrono::steady_clock::duration longest)
{
    using namespace std::chrono;
    // A screen that keeps changing (an animation, a video) is grabbed at its next change
    // rather than showing a picture that has already been on it for a while, when that change
    // is due soon. A single change (a key typed) is grabbed at once.
    if (activity.changes < 2)
        return steady_clock::duration::zero();
    const auto period = (activity.last_change - activity.first_change) / (activity.changes - 1);
    const auto due = activity.last_change + period - steady_clock::now();
    if (due <= milliseconds(1) || due > longest)
        return steady_clock::duration::zero();
    return due + milliseconds(2);
}

void HostVideoStream::pace_after_grab(GrabPacing &pacing,
    std::chrono::steady_clock::time_point grab, const ScreenActivity &activity,
    std::chrono::microseconds interval)
{
    using namespace std::chrono;
    pacing.slot = std::max(pacing.slot, grab) + interval;
    const std::optional<steady_clock::time_point> previous = pacing.previous_change;
    if (activity.changes > 0)
        pacing.previous_change = activity.last_change;
    // A screen changing at the rate asked for, whose change came before the grab was allowed,
    // would wait that long on every frame: the slots keep their phase. Moving the next slot back
    // by the wait (a quarter frame at most) makes the grab ready when the next change comes.
    // A screen changing faster is left alone, and slots move back at most once a second, so
    // the rate stays the one asked for.
    if (activity.changes != 1 || !previous
        || activity.first_change - *previous < interval - milliseconds(1)
        || (pacing.last_shift && grab - *pacing.last_shift < seconds(1)))
        return;
    const auto held = grab - activity.first_change;
    if (held <= milliseconds(1))
        return;
    pacing.slot -= std::min<steady_clock::duration>(held, interval / 4);
    pacing.last_shift = grab;
}

void HostVideoStream::_stream(os_bridge::ScreenCapturer &capturer)
{
    using namespace std::chrono;
    os_bridge::VideoEncoder encoder;
    _await_first_config();
    auto last_grab = steady_clock::now() - REFRESH_GRAB_INTERVAL;
    // A grab may come up to a quarter of a frame before its slot, so a screen that changes at
    // the very rate asked for is grabbed as it changes instead of drifting up to a frame
    // behind; slots advance a whole frame per grab (see pace_after_grab), so the rate holds.
    GrabPacing pacing;
    pacing.slot = steady_clock::now();
    ScreenActivity activity;
    while (_watch_until(capturer, pacing.slot - _frame_interval() / 4, activity)) {
        if (activity.changes > 0) {
            if (const auto wait = _wait_for_next_change(activity, _frame_interval() / 4);
                wait > steady_clock::duration::zero())
                capturer.wait_for_change(ceil<milliseconds>(wait));
        } else {
            // Nothing is grabbed while the screen stands still, except for a new configuration
            // and the refresh the encoder repeats once a second. The wait is short, so a stop
            // or a keyframe request is seen soon.
            const auto slice = std::min<microseconds>(_frame_interval(), STOP_SLICE);
            if (capturer.wait_for_change(duration_cast<milliseconds>(slice) + milliseconds(1))) {
                activity.changes = 1;
                activity.first_change = activity.last_change = steady_clock::now();
            } else if (!_grab_due(last_grab)) {
                continue;
            }
        }
        // The grab shows every change made so far; none of them may wake the next round.
        if (capturer.tracks_changes())
            capturer.wait_for_change(milliseconds(0));
        last_grab = steady_clock::now();
        pace_after_grab(pacing, last_grab, activity, _frame_interval());
        activity = ScreenActivity{};
        send_one(capturer, encoder);
    }
}

void HostVideoStream::run()
{
    try {
        os_bridge::ScreenCapturer capturer;
        if (!capturer.available()) {
            // A clear reason instead of a black screen the operator cannot explain.
            QJsonObject notice;
            notice.insert(QStringLiteral("reason"), capturer.error());
            m_channel->close(crypto_protocol::MSG_DISCONNECT, notice);
            return;
        }
        _stream(capturer);
    } catch (const std::exception &e) {
        QJsonObject notice;
        notice.insert(QStringLiteral("reason"),
            QStringLiteral("Ekran aktarımı durdu: ") + QString::fromUtf8(e.what()));
        m_channel->close(crypto_protocol::MSG_DISCONNECT, notice);
    }
}

} // namespace network_engine
