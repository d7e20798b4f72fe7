// file_transfer - acknowledged uploads and downloads over a session channel: chunked, each
// chunk answered by the far side, the whole file checked with SHA-256 before it is kept.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "components/crypto_protocol.h"

class QFile;

namespace file_transfer {

/// Bytes of file data one request carries.
inline constexpr int CHUNK_BYTES = 256 * 1024;
/// Chunk requests sent ahead of their answers. Each is still answered and checked in order;
/// the window only keeps a link with a long round trip busy (16 x 256 KiB covers 40 ms at
/// 100 MB/s).
inline constexpr int CHUNKS_IN_FLIGHT = 16;
/// How long one request waits for its answer.
inline constexpr int REPLY_TIMEOUT_MS = 30000;

/// A plain file name: not empty, no folder part, nothing that walks upwards.
bool is_plain_file_name(const QString &name);
/// folder/name, or "stem (1).ext", "stem (2).ext"… when that path is taken, so that a file that
/// arrives never replaces one that is there.
QString unused_file_path(const QString &folder, const QString &name);
/// A transfer id both sides accept: 1 to 64 of A-Z, a-z, 0-9, "_" and "-". The far side's id
/// only ever keys its transfer; it never becomes part of a path.
bool is_valid_transfer_id(const QString &id);

/// One MSG_FILE_DATA payload read back: 1 byte n, the transfer id (n bytes), the offset (8 bytes)
/// and the length (4 bytes) big-endian, then exactly length bytes of the file. The bytes stay
/// in the message they came in; data() is a view of them, valid while the chunk lives.
struct FileChunk
{
    QString transfer_id;
    qint64 offset = 0;
    QByteArray payload;
    int data_start = 0;

    int size() const { return payload.size() - data_start; }
    QByteArray data() const;
};
/// The chunk a MSG_FILE_DATA payload holds; nothing for a malformed one (an id that is not a
/// valid transfer id, an offset above 2^63 - 1, a length other than the bytes that follow).
std::optional<FileChunk> read_file_chunk(const QByteArray &payload);
/// A MSG_FILE_DATA payload for length bytes at offset, the bytes still to be written: its header
/// followed by length bytes of room, which start at file_chunk_header_size(id).
QByteArray make_file_chunk(const QString &transfer_id, qint64 offset, int length);
int file_chunk_header_size(const QString &transfer_id);

/// SHA-256 of a stream of bytes, taken on a thread of its own so that reading, writing and
/// sending go on meanwhile. The bytes are shared, not copied: the caller must not change them
/// after add(). At most MAX_QUEUED_BYTES wait; beyond that add() waits for the hash to catch up.
class BackgroundHash
{
public:
    static constexpr qint64 MAX_QUEUED_BYTES = 8 * 1024 * 1024;

    BackgroundHash();
    ~BackgroundHash();
    BackgroundHash(const BackgroundHash &) = delete;
    BackgroundHash &operator=(const BackgroundHash &) = delete;

    /// Adds bytes from start on.
    void add(const QByteArray &bytes, int start = 0);
    /// The digest of all that was added, once it has all been hashed. Once only.
    QByteArray result();

private:
    struct Piece;
    struct Private;
    void run();
    std::unique_ptr<Private> d;
};

/// Sends the messages of a file transfer on a thread of its own, in the order they were given:
/// while one chunk is sealed and written to the socket, the caller reads the next. The bytes
/// are shared, not copied: the caller must not change them after send(). At most
/// MAX_QUEUED_BYTES wait; beyond that send() waits for the channel to catch up.
class PipelinedSender
{
public:
    static constexpr qint64 MAX_QUEUED_BYTES = 8 * 1024 * 1024;

    explicit PipelinedSender(crypto_protocol::ChannelPtr channel);
    /// Sends what is still queued (unless a send failed or the channel closed), then ends.
    ~PipelinedSender();
    PipelinedSender(const PipelinedSender &) = delete;
    PipelinedSender &operator=(const PipelinedSender &) = delete;

    /// Queues one message. Throws std::runtime_error once a send has failed: the channel is
    /// then closed, and nothing queued after the failure goes out.
    void send(int type, const QByteArray &payload);
    /// Waits until every message queued has been handed to the channel; throws as send().
    void flush();

private:
    struct Private;
    void run();
    std::unique_ptr<Private> d;
};

/// The hidden file a transfer writes until its digest has been checked, then renames into
/// place. Its name is made here at random, never from peer text; it is created exclusively (an
/// existing file or link is never opened) and readable by the owner only. Removed on
/// destruction unless committed.
class PartialFile
{
public:
    /// Creates the file in folder; is_open() tells whether that worked.
    explicit PartialFile(const QString &folder);
    ~PartialFile();
    PartialFile(const PartialFile &) = delete;
    PartialFile &operator=(const PartialFile &) = delete;

    bool is_open() const;
    /// Appends all of data; false on a short write.
    bool write(const QByteArray &data);
    /// Writes out, closes and renames the file to target, which must not exist; true when the
    /// file is there (it is then kept).
    bool commit(const QString &target);

private:
    QString m_path;
    std::unique_ptr<QFile> m_file;
    bool m_kept = false;
};

/// One transfer. run() executes on a transfer thread; accept_response(), accept_data() and cancel()
/// come from other threads while it runs.
class AcknowledgedTransfer
{
public:
    virtual ~AcknowledgedTransfer();
    AcknowledgedTransfer(const AcknowledgedTransfer &) = delete;
    AcknowledgedTransfer &operator=(const AcknowledgedTransfer &) = delete;

    /// Runs the transfer to its end: {"op", "ok", "path"} or {"op", "ok": false, "error"}.
    QJsonObject run();
    /// Takes a file reply that belongs to this transfer (by its transfer_id); false otherwise.
    bool accept_response(const QJsonObject &response);
    /// Takes a MSG_FILE_DATA payload that belongs to this transfer; false otherwise (also when
    /// it is malformed). The payload is kept as it is, never copied.
    bool accept_data(const QByteArray &payload);
    /// Makes run() end soon with an error.
    void cancel();
    /// "upload" or "download".
    QString operation() const;
    /// The id its requests carry.
    QString transfer_id() const;

protected:
    AcknowledgedTransfer(crypto_protocol::ChannelPtr channel, const QString &operation);
    /// Sends one request with this transfer's id and waits for its reply; throws
    /// std::runtime_error with a Turkish text on a refusal, a time-out, a cancel or a broken
    /// channel.
    QJsonObject request(QJsonObject request);
    /// The two halves of request(), for requests sent ahead: the answers come back in the
    /// order the requests went out.
    void send_request(QJsonObject request);
    /// Sends one chunk made by make_file_chunk (this transfer's id).
    void send_chunk(const QByteArray &payload);
    /// The next answer, a JSON reply that said ok or a binary chunk; throws as request() does.
    struct Reply
    {
        QJsonObject json;
        std::optional<FileChunk> chunk;
    };
    Reply await_any();
    /// The next answer, which must be a JSON reply.
    QJsonObject await_reply();
    void throw_if_cancelled() const;
    virtual QJsonObject transfer() = 0;

private:
    void queue(Reply reply);
    void sending(const std::function<void()> &send);

    struct Private;
    std::unique_ptr<Private> d;
};

/// Sends one local file into a remote folder (empty: the far side's start folder).
class AcknowledgedUpload : public AcknowledgedTransfer
{
public:
    AcknowledgedUpload(crypto_protocol::ChannelPtr channel, const QString &local_file_path,
        const QString &remote_folder);

protected:
    QJsonObject transfer() override;

private:
    QJsonObject start_request(qint64 size) const;
    QJsonObject start_upload(QFile &file, bool &digest_last);
    QJsonObject finish_upload(BackgroundHash &hash);
    void send_binary_chunk(QFile &file, qint64 offset, int length, BackgroundHash *hash);
    void send_json_chunk(QFile &file, qint64 offset, int length);

    QString m_local_file;
    QString m_remote_folder;
};

/// Fetches one remote file into a local folder, saved directly in it under name (never under
/// another folder; an existing file is never replaced).
class AcknowledgedDownload : public AcknowledgedTransfer
{
public:
    AcknowledgedDownload(crypto_protocol::ChannelPtr channel, const QString &remote_path,
        const QString &local_folder, const QString &name);

protected:
    QJsonObject transfer() override;

private:
    FileChunk next_chunk();
    QByteArray final_digest();

    QString m_remote_path;
    QString m_local_folder;
    QString m_name;
};

} // namespace file_transfer
