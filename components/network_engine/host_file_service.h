// HostFileService - answers one session's file requests: folder listings, new folders and the
// chunked, acknowledged uploads and downloads, all inside the transfer root.
#pragma once

#include <memory>
#include <optional>

#include <QFile>
#include <QHash>
#include <QJsonObject>

#include "components/file_transfer.h"
#include "components/network_engine.h"

namespace network_engine {

class FileAuditTrail;

class HostFileService
{
public:
    /// Largest chunk one request may carry or ask for, in bytes before Base64.
    static constexpr int MAX_CHUNK_BYTES = 512 * 1024;
    /// Transfers one session may have open at once.
    static constexpr int MAX_OPEN_TRANSFERS = 4;

    /// With a trail, every finished transfer, new folder and refused request is recorded.
    explicit HostFileService(const FileRootPolicy &policy, FileAuditTrail *trail = nullptr);
    ~HostFileService();
    HostFileService(const HostFileService &) = delete;
    HostFileService &operator=(const HostFileService &) = delete;

    /// The reply to one JSON request; every reply names the request's op (and transfer_id).
    /// Chunks go both ways in Base64 here, whatever "binary" asks.
    QJsonObject handle(const QJsonObject &request);
    /// The answer to one file message of the session: MSG_FILE_REQ is answered as handle()
    /// does, except that a download_chunk asking for "binary" gets its bytes as MSG_FILE_DATA;
    /// MSG_FILE_DATA (an upload's chunk in binary) is answered as upload_chunk is.
    crypto_protocol::Packet answer(const crypto_protocol::Packet &message);
    /// What a session without file rights answers to that message (recorded in the trail).
    static crypto_protocol::Packet refusal(const crypto_protocol::Packet &message,
        const QString &error, FileAuditTrail *trail = nullptr);

private:
    struct Upload
    {
        std::unique_ptr<file_transfer::PartialFile> file;
        QString final_path;
        qint64 size = 0;
        qint64 received = 0;
        QByteArray sha256; // empty until upload_done brings it, when sent after the bytes
        bool digest_last = false;
        file_transfer::BackgroundHash hash;
    };
    struct Download
    {
        std::unique_ptr<QFile> file;
        QString path;
        QByteArray sha256; // with the digest up front
        qint64 size = 0;
        qint64 sent = 0; // with the digest after the bytes: chunks go in order, hashed on the way
        std::optional<file_transfer::BackgroundHash> hash;
    };

    QJsonObject dispatch(const QJsonObject &request);
    /// Records the reply in the trail when it refuses the request; returns it.
    QJsonObject noted(const QJsonObject &request, QJsonObject reply) const;
    void download_finished(const Download &down, const QByteArray &sha256) const;
    QJsonObject list(const QJsonObject &request);
    QJsonObject mkdir(const QJsonObject &request);
    QJsonObject upload(const QJsonObject &request);
    QJsonObject upload_chunk(const QJsonObject &request);
    /// The chunk's bytes are payload from start on.
    QJsonObject upload_data(
        const QJsonObject &request, qint64 offset, const QByteArray &payload, int start = 0);
    QJsonObject upload_done(const QJsonObject &request);
    QJsonObject download(const QJsonObject &request);
    QJsonObject download_chunk(const QJsonObject &request);
    QJsonObject download_done(const QJsonObject &request);
    /// Counts a chunk that is going out, its bytes payload from start on, and says whether it
    /// ends the download (which is then closed unless its digest is still to be asked for).
    bool chunk_sent(const QString &id, Download &down, const QByteArray &payload, int start);
    crypto_protocol::Packet download_chunk_binary(const QJsonObject &request);
    /// The open download a chunk request names, its file at the asked offset; nothing, with
    /// the reply in refusal, for an unknown download or a bad offset or length.
    Download *seek_chunk(const QJsonObject &request, qint64 &length, QJsonObject &refusal);
    QJsonObject finish_upload(const QJsonObject &request, Upload &up);
    bool may_open_another() const;

    const FileRootPolicy &m_policy;
    FileAuditTrail *m_trail = nullptr;
    QHash<QString, std::shared_ptr<Upload>> m_uploads;
    QHash<QString, std::shared_ptr<Download>> m_downloads;
};

} // namespace network_engine
