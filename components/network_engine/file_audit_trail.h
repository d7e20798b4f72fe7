// FileAuditTrail - the host's audit records of one session's file work: every file written to
// or read from this machine, every new folder and every refused request, with the operator's
// device ID.
#pragma once

#include <atomic>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace network_engine {

class AuditLogger;

class FileAuditTrail
{
public:
    /// Refused requests written per session. An operator who keeps asking for what is refused
    /// would otherwise push older records out of the rotated log; the rest are counted, and
    /// the count is written when the trail ends.
    static constexpr int MAX_REFUSAL_RECORDS = 20;

    FileAuditTrail(AuditLogger &audit, const QString &operator_id);
    ~FileAuditTrail();
    FileAuditTrail(const FileAuditTrail &) = delete;
    FileAuditTrail &operator=(const FileAuditTrail &) = delete;

    /// A file that arrived whole and verified, at path.
    void uploaded(const QString &path, qint64 size, const QByteArray &sha256);
    /// A file that went out whole.
    void downloaded(const QString &path, qint64 size, const QByteArray &sha256);
    void folder_created(const QString &path);
    /// A request answered with an error; any thread.
    void refused(const QJsonObject &request, const QString &reason);

private:
    void file_record(const QString &title, const QString &path, qint64 size, const QByteArray &sha);

    AuditLogger &m_audit;
    const QString m_operator;
    std::atomic<int> m_refusals{0};
};

} // namespace network_engine
