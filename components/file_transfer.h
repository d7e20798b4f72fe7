// file_transfer - acknowledged uploads and downloads over a session channel: chunked, each
// chunk answered by the far side, the whole file checked with SHA-256 before it is kept.
#pragma once

#include <memory>

#include <QJsonObject>
#include <QString>

#include "components/crypto_protocol.h"

namespace file_transfer {

/// Bytes of file data one request carries.
inline constexpr int CHUNK_BYTES = 256 * 1024;
/// How long one request waits for its answer.
inline constexpr int REPLY_TIMEOUT_MS = 30000;

/// A plain file name: not empty, no folder part, nothing that walks upwards.
bool is_plain_file_name(const QString &name);
/// folder/name, or "stem (1).ext", "stem (2).ext"… when that path is taken, so that a file that
/// arrives never replaces one that is there.
QString unused_file_path(const QString &folder, const QString &name);
/// The hidden name a file is written under until its digest has been checked.
QString partial_file_path(const QString &folder, const QString &name, const QString &transfer_id);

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
