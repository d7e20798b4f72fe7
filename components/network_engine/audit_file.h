// AuditFile - the audit log on disk: appends whole lines, moves a full file aside
// ("audit.log" to "audit.log.1", and so on) so the log never grows past its bound, and reads
// the newest lines from the end without reading a whole file. Callers serialise access.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace network_engine {

class AuditFile
{
public:
    /// kept_files older files are kept beside path; at least one.
    AuditFile(const QString &path, qint64 max_file_bytes, int kept_files);

    /// Appends one line (without its line feed), owner-only; false when the disk refused it.
    bool append(const QByteArray &line) const;
    /// At most n lines, newest first, from at most max_bytes at the end of the files.
    QStringList read_newest(int n, qint64 max_bytes) const;

private:
    QString file_name(int generation) const;
    void rotate() const;

    QString m_path;
    qint64 m_max_file_bytes;
    int m_kept_files;
};

} // namespace network_engine
