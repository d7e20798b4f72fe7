#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "components/file_transfer.h"

namespace file_transfer {

struct BackgroundHash::Piece
{
    QByteArray bytes; // shared with the message it came in or goes out in; never written
    int start = 0;
};

struct BackgroundHash::Private
{
    crypto_protocol::Sha256Stream hash;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable room;
    std::deque<Piece> pending; // guarded by mutex, as are queued_bytes, ending and failed
    qint64 queued_bytes = 0;
    bool ending = false;
    bool failed = false;
    std::thread thread;
};

BackgroundHash::BackgroundHash()
    : d(std::make_unique<Private>())
{
    d->thread = std::thread([this] {
        run();
    });
}

BackgroundHash::~BackgroundHash()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->ending = true;
    }
    d->wake.notify_all();
    d->thread.join();
}

void BackgroundHash::add(const QByteArray &bytes, int start)
{
    std::unique_lock<std::mutex> lock(d->mutex);
    d->room.wait(lock, [this] {
        return d->queued_bytes < MAX_QUEUED_BYTES;
    });
    d->queued_bytes += bytes.size() - start;
    d->pending.push_back(Piece{bytes, start});
    d->wake.notify_all();
}

QByteArray BackgroundHash::result()
{
    std::unique_lock<std::mutex> lock(d->mutex);
    d->room.wait(lock, [this] {
        return d->pending.empty() && d->queued_bytes == 0;
    });
    if (d->failed)
        throw std::runtime_error("SHA-256 update failed");
    return d->hash.result();
}

void BackgroundHash::run()
{
    std::unique_lock<std::mutex> lock(d->mutex);
    for (;;) {
        d->wake.wait(lock, [this] {
            return d->ending || !d->pending.empty();
        });
        if (d->ending)
            return;
        const Piece piece = std::move(d->pending.front());
        d->pending.pop_front();
        lock.unlock();
        bool ok = true;
        try {
            d->hash.add(QByteArray::fromRawData(
                piece.bytes.constData() + piece.start, piece.bytes.size() - piece.start));
        } catch (const std::exception &) {
            ok = false;
        }
        lock.lock();
        d->failed = d->failed || !ok;
        d->queued_bytes -= piece.bytes.size() - piece.start;
        d->room.notify_all();
    }
}

} // namespace file_transfer
