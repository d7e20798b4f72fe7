#include "app/session/remote_client_worker.h"

#include <charconv>
#include <utility>

#include <QTime>

#include "app/session/bridge_frame_decoder.h"
#include "app/session/session_messages.h"

using namespace crypto_protocol;
namespace msg = session_messages;

namespace {

constexpr double FPS_WINDOW_SECS = 0.8;
// Larger pictures are not a screen; the frame format caps sizes at the same value.
constexpr int MAX_FRAME_SIDE = 16384;

// The rate is shown with one decimal place, rounded from the double's exact value with ties to
// even, as printf does. to_chars gives that without depending on the C locale.
double round_one_decimal(double value)
{
    char text[64];
    const auto printed =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    double rounded = value;
    std::from_chars(text, printed.ptr, rounded);
    return rounded;
}

// The queued frame keeps its pixels alive: a picture for the screen shares the decoder's
// buffer (no copy; read-only, so nothing can write into the decoder's bytes), any other is
// copied. A picture whose buffer does not hold width x height pixels is refused rather than
// read past.
std::optional<QImage> to_qimage(os_bridge::DecodedImage &decoded)
{
    const int w = decoded.width;
    const int h = decoded.height;
    if (w <= 0 || h <= 0 || w > MAX_FRAME_SIDE || h > MAX_FRAME_SIDE
        || qint64(w) * h > os_bridge::MAX_DECODED_PIXELS)
        return std::nullopt;
    const int depth = decoded.bgrx ? 4 : 3;
    if (decoded.rgb.size() < static_cast<qint64>(w) * h * depth)
        return std::nullopt;
    if (!decoded.bgrx) {
        const auto *bits = reinterpret_cast<const uchar *>(decoded.rgb.constData());
        return QImage(bits, w, h, w * 3, QImage::Format_RGB888).copy();
    }
    auto *owner = new QByteArray(std::move(decoded.rgb));
    // constData: data() would copy the bytes the decoder shares.
    return QImage(
        reinterpret_cast<const uchar *>(owner->constData()), w, h, w * 4, QImage::Format_RGB32,
        [](void *buffer) {
            delete static_cast<QByteArray *>(buffer);
        },
        owner);
}

// What the canvas repaints for a picture: the decoder's changes, or all of it.
QRegion changed_region(const os_bridge::DecodedImage &decoded)
{
    if (!decoded.partial)
        return QRegion(0, 0, decoded.width, decoded.height);
    QRegion region;
    region.setRects(decoded.changed.constData(), decoded.changed.size());
    return region;
}

quint64 pack_size(const QSize &size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return 0;
    return (quint64(quint32(size.width())) << 32) | quint32(size.height());
}

QSize unpack_size(quint64 packed)
{
    return {int(packed >> 32), int(packed & 0xffffffffu)};
}

QString peer_reason(const QByteArray &payload)
{
    const msg::Record notice = payload.isEmpty() ? msg::Record() : msg::parse_record(payload);
    return msg::text_or(notice, QStringLiteral("reason"), msg::PEER_CLOSED_REASON);
}

} // namespace

RemoteClientWorker::RemoteClientWorker(ChannelPtr channel)
    : RemoteClientWorker(std::move(channel), std::make_unique<BridgeFrameDecoder>(), steady_seconds)
{
}

RemoteClientWorker::RemoteClientWorker(
    ChannelPtr channel, std::unique_ptr<FrameDecoder> decoder, SecondsClock clock)
    : QThread(nullptr)
    , m_channel(std::move(channel))
    , m_decoder(std::move(decoder))
    , m_clock(std::move(clock))
{
    msg::register_metatypes();
    setObjectName(QStringLiteral("RemoteClientWorker"));
    // The first rate window starts when the session opens, not when the first frame arrives.
    m_fps_ts = m_clock();
}

RemoteClientWorker::~RemoteClientWorker()
{
    // Destroying a running QThread aborts the program. The channel wakes a blocked receive on
    // close, so the wait is short; a still-running worker at this point means its owner went
    // away, so nobody is left to tell.
    if (isRunning()) {
        m_stop_requested = true;
        m_channel->close();
    }
    wait();
}

void RemoteClientWorker::stop_session()
{
    m_stop_requested = true;
    m_channel->close(MSG_DISCONNECT, msg::disconnect_notice());
}

void RemoteClientWorker::run()
{
    // The thread's one wall: any failure of the loop (a broken channel, a bad payload, a send
    // that failed) ends the session with its text, and nothing leaves run(), where it would end
    // the process.
    try {
        _receive_loop();
    } catch (const std::exception &e) {
        _report_end(msg::CONNECTION_ENDED_PREFIX + QString::fromUtf8(e.what()));
    } catch (...) {
        _report_end(msg::CONNECTION_ENDED_PREFIX + QStringLiteral("bilinmeyen hata"));
    }
    // Whatever ended the loop, the channel is left closed; close() never throws.
    m_channel->close();
}

void RemoteClientWorker::_receive_loop()
{
    while (!m_channel->closed() && !isInterruptionRequested()) {
        if (const std::optional<QString> reason = _dispatch(m_channel->recv_packet())) {
            _report_end(*reason);
            return;
        }
    }
    // Closed under our feet: by a transfer that failed, by the channel itself, or by
    // stop_session. Only the last one is the operator's own doing.
    _report_end(msg::CONNECTION_ENDED_PREFIX + QStringLiteral("kanal kapatıldı"));
}

void RemoteClientWorker::_report_end(const QString &reason)
{
    // After stop_session the panel has already finished the session; a second end would only
    // reach a panel that is being torn down.
    if (!m_stop_requested)
        emit disconnected(reason);
}

std::optional<QString> RemoteClientWorker::_dispatch(const Packet &packet)
{
    // Refused before it is parsed: a record far larger than its kind needs is no honest one.
    const int limit = crypto_protocol::max_json_record_bytes(packet.type);
    if (limit > 0 && packet.payload.size() > limit)
        throw msg::MalformedRecord(
            QStringLiteral("%1 türündeki kayıt %2 bayt; en çok %3 bayt olabilir")
                .arg(packet.type)
                .arg(packet.payload.size())
                .arg(limit));
    switch (packet.type) {
    case MSG_VIDEO_FRAME:
        _on_video_frame(packet.payload);
        break;
    case MSG_SYS_INFO:
        emit sys_info_ready(msg::parse_record(packet.payload));
        break;
    case MSG_CHAT:
        _on_chat(packet.payload);
        break;
    case MSG_FILE_RESP:
        _on_file_reply(packet.payload);
        break;
    case MSG_FILE_DATA:
        // A chunk belongs to a running transfer only; one that no transfer takes is dropped.
        m_transfers.route_chunk(packet.payload);
        break;
    case MSG_CMD_RESP:
        emit cmd_resp_ready(msg::parse_record(packet.payload));
        break;
    case MSG_SET_UNATTENDED_RESP:
        emit unattended_resp_ready(msg::parse_record(packet.payload));
        break;
    case MSG_CLIPBOARD: {
        const msg::Record record = msg::parse_record(packet.payload);
        emit clipboard_received(msg::text_or(record, QStringLiteral("text"), QString()));
        break;
    }
    case MSG_PING:
        // Answered before the next read, so the host's keep-alive sees no queueing delay.
        m_channel->send_packet(MSG_PONG, packet.payload);
        break;
    case MSG_DISCONNECT:
        return peer_reason(packet.payload);
    default:
        // Outgoing types, pongs and unknown values carry nothing for this side.
        break;
    }
    return std::nullopt;
}

void RemoteClientWorker::set_display_size(const QSize &device_pixels)
{
    m_display_size = pack_size(device_pixels);
}

void RemoteClientWorker::_on_video_frame(const QByteArray &payload)
{
    const quint64 display_size = m_display_size.load();
    if (display_size != m_applied_display_size) {
        m_applied_display_size = display_size;
        m_decoder->set_display_box(unpack_size(display_size));
    }
    std::optional<os_bridge::DecodedImage> decoded = m_decoder->decode_packet(payload);
    const QRegion changed = decoded ? changed_region(*decoded) : QRegion();
    const std::optional<QImage> image = decoded ? to_qimage(*decoded) : std::nullopt;
    // A refused picture is a broken stream as well: ask for a fresh keyframe.
    if (m_decoder->needs_keyframe() || (decoded && !image)) {
        m_decoder->clear_needs_keyframe();
        m_channel->send_json(MSG_VIDEO_CONFIG, msg::keyframe_request());
    }
    if (!image)
        return;
    {
        std::shared_ptr<const os_bridge::SentPicture> sent = m_decoder->last_sent_picture();
        QMutexLocker lock(&m_sent_mutex);
        m_sent_picture.swap(sent);
    }
    _count_frame();
    _offer_frame({*image, changed, m_decoder->orig_width(), m_decoder->orig_height(),
        round_one_decimal(m_current_fps)});
}

std::optional<QImage> RemoteClientWorker::sent_picture() const
{
    std::shared_ptr<const os_bridge::SentPicture> sent;
    {
        QMutexLocker lock(&m_sent_mutex);
        sent = m_sent_picture;
    }
    if (!sent)
        return std::nullopt;
    os_bridge::DecodedImage rgb = sent->to_rgb();
    return to_qimage(rgb);
}

void RemoteClientWorker::_offer_frame(Frame frame)
{
    {
        QMutexLocker lock(&m_frame_mutex);
        if (m_frame_in_flight) {
            // The canvas never sees the picture replaced here, so it repaints its changes too.
            if (m_waiting_frame && m_waiting_frame->image.size() == frame.image.size())
                frame.changed += m_waiting_frame->changed;
            else if (m_waiting_frame)
                frame.changed = QRegion(frame.image.rect());
            m_waiting_frame = std::move(frame);
            return;
        }
        m_frame_in_flight = true;
    }
    _emit_frame(frame);
}

void RemoteClientWorker::_emit_frame(const Frame &frame)
{
    emit frame_ready(frame.image, frame.orig_w, frame.orig_h, frame.fps, frame.changed);
    // This object lives on the GUI thread, so the call is queued there behind the receivers'
    // copies of the frame: when it runs, they have taken it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            _on_frame_taken();
        },
        Qt::QueuedConnection);
}

void RemoteClientWorker::_on_frame_taken()
{
    std::optional<Frame> next;
    {
        QMutexLocker lock(&m_frame_mutex);
        next.swap(m_waiting_frame);
        m_frame_in_flight = next.has_value();
    }
    if (next)
        _emit_frame(*next);
}

void RemoteClientWorker::_count_frame()
{
    ++m_fps_frames;
    const double now = m_clock();
    const double elapsed = now - m_fps_ts;
    if (elapsed >= FPS_WINDOW_SECS) {
        m_current_fps = m_fps_frames / elapsed;
        m_fps_frames = 0;
        m_fps_ts = now;
    }
}

void RemoteClientWorker::_on_file_reply(const QByteArray &payload)
{
    // A transfer's replies take the same road as its chunks, so that they reach it in the
    // order they came.
    const msg::Record reply = msg::parse_record(payload);
    if (!m_transfers.route_reply(reply))
        emit file_resp_ready(reply);
}

void RemoteClientWorker::_on_chat(const QByteArray &payload)
{
    const msg::Record record = msg::parse_record(payload);
    // The peer's name is read now: the GUI thread may rename the peer at any time.
    const QString sender = msg::text_or(record, QStringLiteral("sender"), m_channel->peer_name());
    const QString text = msg::text_or(record, QStringLiteral("text"), QString());
    const QString time = msg::text_or(
        record, QStringLiteral("time"), QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    emit chat_received(sender, text, time);
}
