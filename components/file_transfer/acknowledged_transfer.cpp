#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>

#include "components/file_transfer.h"
#include "components/file_transfer/random_token.h"

namespace file_transfer {

struct AcknowledgedTransfer::Private
{
    crypto_protocol::ChannelPtr channel;
    QString operation;
    QString id;
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Reply> replies;
    // Chunks go out on a thread of their own, so that the next one is read meanwhile; made at
    // the first chunk and ended with the transfer.
    std::unique_ptr<PipelinedSender> chunks;
};

AcknowledgedTransfer::AcknowledgedTransfer(
    crypto_protocol::ChannelPtr channel, const QString &operation)
    : d(std::make_unique<Private>())
{
    d->channel = std::move(channel);
    d->operation = operation;
    d->id = random_token();
}

AcknowledgedTransfer::~AcknowledgedTransfer() = default;

QString AcknowledgedTransfer::operation() const
{
    return d->operation;
}

QString AcknowledgedTransfer::transfer_id() const
{
    return d->id;
}

QJsonObject AcknowledgedTransfer::run()
{
    try {
        QJsonObject result = transfer();
        d->chunks.reset();
        result.insert(QStringLiteral("op"), d->operation);
        result.insert(QStringLiteral("ok"), true);
        return result;
    } catch (const std::exception &e) {
        d->chunks.reset();
        QJsonObject failure;
        failure.insert(QStringLiteral("op"), d->operation);
        failure.insert(QStringLiteral("ok"), false);
        failure.insert(QStringLiteral("error"), QString::fromUtf8(e.what()));
        return failure;
    }
}

bool AcknowledgedTransfer::accept_response(const QJsonObject &response)
{
    if (response.value(QStringLiteral("transfer_id")).toString() != d->id)
        return false;
    queue(Reply{response, std::nullopt});
    return true;
}

bool AcknowledgedTransfer::accept_data(const QByteArray &payload)
{
    std::optional<FileChunk> chunk = read_file_chunk(payload);
    if (!chunk || chunk->transfer_id != d->id)
        return false;
    queue(Reply{QJsonObject(), std::move(chunk)});
    return true;
}

void AcknowledgedTransfer::queue(Reply reply)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->replies.push_back(std::move(reply));
    }
    d->arrived.notify_all();
}

void AcknowledgedTransfer::cancel()
{
    d->cancelled = true;
    d->arrived.notify_all();
}

void AcknowledgedTransfer::throw_if_cancelled() const
{
    if (d->cancelled.load())
        throw std::runtime_error("Aktarım iptal edildi.");
}

QJsonObject AcknowledgedTransfer::request(QJsonObject req)
{
    send_request(std::move(req));
    return await_reply();
}

void AcknowledgedTransfer::send_request(QJsonObject req)
{
    req.insert(QStringLiteral("transfer_id"), d->id);
    sending([&] {
        // After the chunks sent before it, as the far side expects.
        if (d->chunks)
            d->chunks->flush();
        d->channel->send_json(crypto_protocol::MSG_FILE_REQ, req);
    });
}

void AcknowledgedTransfer::send_chunk(const QByteArray &payload)
{
    sending([&] {
        if (!d->chunks)
            d->chunks = std::make_unique<PipelinedSender>(d->channel);
        d->chunks->send(crypto_protocol::MSG_FILE_DATA, payload);
    });
}

void AcknowledgedTransfer::sending(const std::function<void()> &send)
{
    throw_if_cancelled();
    try {
        send();
    } catch (const std::exception &) {
        throw std::runtime_error("Bağlantı koptu; dosya aktarılamadı.");
    }
}

QJsonObject AcknowledgedTransfer::await_reply()
{
    Reply reply = await_any();
    if (reply.chunk)
        throw std::runtime_error("Aktarım sırası bozuldu; dosya kaydedilmedi.");
    return reply.json;
}

AcknowledgedTransfer::Reply AcknowledgedTransfer::await_any()
{
    std::unique_lock<std::mutex> lock(d->mutex);
    const bool answered =
        d->arrived.wait_for(lock, std::chrono::milliseconds(REPLY_TIMEOUT_MS), [this] {
            return !d->replies.empty() || d->cancelled.load() || d->channel->closed();
        });
    throw_if_cancelled();
    if (!answered || d->replies.empty())
        throw std::runtime_error(d->channel->closed() ? "Bağlantı koptu; dosya aktarılamadı."
                                                      : "Karşı taraf zamanında yanıt vermedi.");
    Reply reply = std::move(d->replies.front());
    d->replies.pop_front();
    if (!reply.chunk && !reply.json.value(QStringLiteral("ok")).toBool()) {
        const QString error = reply.json.value(QStringLiteral("error")).toString();
        throw std::runtime_error(
            (error.isEmpty() ? QStringLiteral("Karşı taraf isteği reddetti.") : error)
                .toStdString());
    }
    return reply;
}

} // namespace file_transfer
