// file_transfer - acknowledged uploads and downloads over a session channel: chunked, each
// chunk answered by the far side, the whole file checked with SHA-256 before it is kept.
#pragma once

#include <memory>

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

/// One transfer. run() executes on a transfer thread; accept_response() and cancel() come from
/// the GUI thread while it runs.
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
    QJsonObject await_reply();
    void throw_if_cancelled() const;
    virtual QJsonObject transfer() = 0;

private:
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
    QString m_remote_path;
    QString m_local_folder;
    QString m_name;
};

} // namespace file_transfer
