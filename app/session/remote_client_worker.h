// RemoteClientWorker - the receive thread of one outgoing session: decodes screen frames, hands
// the replies and chunks of running file transfers to them here, and every other reply of the
// remote machine to the GUI thread as a queued signal.
#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include <QImage>
#include <QJsonObject>
#include <QMutex>
#include <QRegion>
#include <QThread>

#include "app/session/frame_decoder.h"
#include "app/session/seconds_clock.h"
#include "app/session/transfer_router.h"
#include "components/crypto_protocol.h"

class RemoteClientWorker : public QThread
{
    Q_OBJECT
public:
    /// A worker with the os_bridge frame decoder and the steady clock.
    explicit RemoteClientWorker(crypto_protocol::ChannelPtr channel);
    /// The same with a decoder and a clock of the caller's choice (tests, benchmarks).
    RemoteClientWorker(crypto_protocol::ChannelPtr channel, std::unique_ptr<FrameDecoder> decoder,
        SecondsClock clock);
    /// Closes the channel and waits for the thread if it is still running.
    ~RemoteClientWorker() override;

    /// Ends the session from the operator's side: sends the closing notice and closes the channel.
    /// The worker then ends without emitting disconnected. Any thread; does not wait.
    void stop_session();
    /// The canvas's size in device pixels: pictures are fitted to it here, so the GUI thread
    /// only has to copy them to the screen. Any thread; takes effect from the next frame.
    void set_display_size(const QSize &device_pixels);
    /// Where the session's running transfers take their replies and chunks, on this thread.
    TransferRouter &transfer_router() { return m_transfers; }
    /// The picture last decoded, at the size the host sent it rather than fitted to the
    /// canvas; no value before the first. Converted now, on the calling thread (any thread),
    /// so the receive loop never pays for a full-size copy nobody asked for.
    std::optional<QImage> sent_picture() const;

signals:
    /// One decoded picture, and the part of it that differs from the picture emitted before
    /// (in picture pixels; all of it after a change of size). At most one is on its way to the
    /// GUI thread at a time: a picture decoded meanwhile waits, a newer one replaces it (the
    /// changes of both add up), and the one waiting is emitted (from the GUI thread) once the
    /// GUI thread has taken the one before. A host that sends faster than the panel paints
    /// costs one picture of memory, not a growing queue. Pictures for the screen share their
    /// bytes with the decoder, which reuses them once every copy of the QImage is gone.
    void frame_ready(const QImage &image, int orig_w, int orig_h, double fps,
        const QRegion &changed = QRegion());
    void sys_info_ready(const QJsonObject &info);
    void chat_received(const QString &sender, const QString &text, const QString &time);
    /// A file reply that no running transfer took (listings, folders made, refusals).
    void file_resp_ready(const QJsonObject &resp);
    void cmd_resp_ready(const QJsonObject &resp);
    void unattended_resp_ready(const QJsonObject &resp);
    void clipboard_received(const QString &text);
    /// Every end of the session that stop_session did not ask for, with a reason for the user.
    void disconnected(const QString &reason);

protected:
    void run() override;

private:
    void _receive_loop();
    /// Handles one message; gives the peer's reason when it was the closing notice.
    std::optional<QString> _dispatch(const crypto_protocol::Packet &packet);
    struct Frame
    {
        QImage image;
        QRegion changed;
        int orig_w = 0;
        int orig_h = 0;
        double fps = 0;
    };

    void _on_video_frame(const QByteArray &payload);
    void _offer_frame(Frame frame);
    void _emit_frame(const Frame &frame);
    void _on_frame_taken();
    void _on_file_reply(const QByteArray &payload);
    void _on_chat(const QByteArray &payload);
    void _count_frame();
    void _report_end(const QString &reason);

    crypto_protocol::ChannelPtr m_channel;
    std::unique_ptr<FrameDecoder> m_decoder;
    TransferRouter m_transfers;
    SecondsClock m_clock;
    int m_fps_frames = 0;
    double m_fps_ts = 0;
    double m_current_fps = 15.0;
    // Set by stop_session on the GUI thread before it closes the channel, so the worker can
    // tell the operator's close from any other.
    std::atomic<bool> m_stop_requested{false};
    // Width in the high half, height in the low half, so the two always go together.
    std::atomic<quint64> m_display_size{0};
    quint64 m_applied_display_size = 0;
    // The hand-over of pictures to the GUI thread: whether one is on its way, and the newest
    // one decoded meanwhile. Written by both threads, so only under the mutex.
    QMutex m_frame_mutex;
    bool m_frame_in_flight = false;
    std::optional<Frame> m_waiting_frame;
    // The decoder's last picture at full size, swapped in by the worker thread and taken by
    // whoever saves a screenshot; the picture itself never changes, only the pointer does.
    mutable QMutex m_sent_mutex;
    std::shared_ptr<const os_bridge::SentPicture> m_sent_picture;
};
