// ZipWriter - writes a new ZIP archive with libzip, keeping each entry's Unix mode so that an
// installer script stays executable when the archive is unpacked.
#pragma once

#include <QString>
#include <QVector>

namespace r17_remote_agent {

class ZipWriter
{
public:
    struct Entry
    {
        /// A file to read, or empty for a folder entry.
        QString source_path;
        /// Path inside the archive, "/"-separated.
        QString name;
        /// Unix permission bits, e.g. 0755.
        unsigned mode = 0644;
    };

    /// Writes every entry to a new archive at zip_path; true on success. On failure nothing
    /// is left at zip_path and error() says why in Turkish.
    bool write(const QString &zip_path, const QVector<Entry> &entries);
    QString error() const { return m_error; }

private:
    QString m_error;
};

} // namespace r17_remote_agent
