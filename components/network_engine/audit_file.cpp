#include "components/network_engine/audit_file.h"

#include <algorithm>
#include <memory>

#include <QFile>

#include "components/crypto_protocol.h"

namespace network_engine {

namespace {

// The last take bytes of the file, or nothing when it cannot be read.
QByteArray tail_of(const QString &name, qint64 take, bool *whole)
{
    QFile file(name);
    const qint64 size = file.open(QIODevice::ReadOnly) ? file.size() : -1;
    if (size <= 0)
        return {};
    take = std::min(take, size);
    if (!file.seek(size - take))
        return {};
    const QByteArray data = file.read(take);
    if (data.size() != take)
        return {};
    *whole = take == size;
    return data;
}

} // namespace

AuditFile::AuditFile(const QString &path, qint64 max_file_bytes, int kept_files)
    : m_path(path)
    , m_max_file_bytes(max_file_bytes)
    , m_kept_files(std::max(1, kept_files))
{
}

QString AuditFile::file_name(int generation) const
{
    return generation == 0 ? m_path : m_path + QLatin1Char('.') + QString::number(generation);
}

void AuditFile::rotate() const
{
    // The oldest goes first; rename keeps each file's owner-only mode.
    for (int g = m_kept_files; g >= 1; --g)
        crypto_protocol::replace_file(file_name(g - 1), file_name(g));
}

bool AuditFile::append(const QByteArray &line) const
{
    const QByteArray data = line + '\n';
    // Owner-only, made so when a file of an older version or one copied in was not.
    std::unique_ptr<QFile> file = crypto_protocol::open_private_append(m_path);
    const qint64 size = file ? file->size() : 0;
    if (size > 0 && size + data.size() > m_max_file_bytes) {
        file.reset();
        rotate();
        file = crypto_protocol::open_private_append(m_path);
    }
    return file && file->write(data) == data.size() && file->flush();
}

QStringList AuditFile::read_newest(int n, qint64 max_bytes) const
{
    QStringList out;
    qint64 budget = max_bytes;
    for (int g = 0; g <= m_kept_files && out.size() < n && budget > 0; ++g) {
        bool whole = false;
        const QByteArray data = tail_of(file_name(g), budget, &whole);
        budget -= data.size();
        QList<QByteArray> lines = data.split('\n');
        // A tail that starts inside a line does not show its cut first part.
        if (!whole && !lines.isEmpty())
            lines.removeFirst();
        for (int i = lines.size() - 1; i >= 0 && out.size() < n; --i) {
            if (!lines.at(i).isEmpty())
                out.append(QString::fromUtf8(lines.at(i)));
        }
    }
    return out;
}

} // namespace network_engine
