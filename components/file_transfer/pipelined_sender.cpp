#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "components/file_transfer.h"

namespace file_transfer {

struct PipelinedSender::Private
{
    struct Message
    {
        int type = 0;
        QByteArray payload; // shared with the caller; never written
    };

    crypto_protocol::ChannelPtr channel;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable room;
    // Guarded by mutex, as are queued_bytes, sending, ending and failed.
    std::deque<Message> pending;
    qint64 queued_bytes = 0;
    bool sending = false;
    bool ending = false;
    bool failed = false;
    std::thread thread;

    [[noreturn]] static void broken()
    {
        throw std::runtime_error("Bağlantı koptu; dosya aktarılamadı.");
    }
};

PipelinedSender::PipelinedSender(crypto_protocol::ChannelPtr channel)
    : d(std::make_unique<Private>())
{
    d->channel = std::move(channel);
    d->thread = std::thread([this] {
        run();
    });
}

PipelinedSender::~PipelinedSender()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->ending = true;
    }
    d->wake.notify_all();
    d->thread.join();
}

void PipelinedSender::send(int type, const QByteArray &payload)
{
    std::unique_lock<std::mutex> lock(d->mutex);
    d->room.wait(lock, [this] {
        return d->failed || d->queued_bytes < MAX_QUEUED_BYTES;
    });
    if (d->failed)
        Private::broken();
    d->queued_bytes += payload.size();
    d->pending.push_back(Private::Message{type, payload});
    d->wake.notify_all();
}

void PipelinedSender::flush()
{
    std::unique_lock<std::mutex> lock(d->mutex);
    d->room.wait(lock, [this] {
        return d->failed || (d->pending.empty() && !d->sending);
    });
    if (d->failed)
        Private::broken();
}

void PipelinedSender::run()
{
    std::unique_lock<std::mutex> lock(d->mutex);
    for (;;) {
        d->wake.wait(lock, [this] {
            return d->ending || !d->pending.empty();
        });
        // What was queued before the end still goes out, unless the channel is gone.
        if (d->pending.empty() || d->failed)
            return;
        const Private::Message message = std::move(d->pending.front());
        d->pending.pop_front();
        d->sending = true;
        lock.unlock();
        bool ok = true;
        try {
            d->channel->send_packet(message.type, message.payload);
        } catch (const std::exception &) {
            ok = false;
            d->channel->close();
        }
        lock.lock();
        d->sending = false;
        d->failed = d->failed || !ok;
        d->queued_bytes -= message.payload.size();
        if (d->failed) {
            d->queued_bytes = 0;
            d->pending.clear();
        }
        d->room.notify_all();
    }
}

} // namespace file_transfer
