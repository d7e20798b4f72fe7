#include "components/network_engine/audit_file.h"

#include <algorithm>
#include <cstdio>

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace network_engine {

namespace {

struct FdCloser
{
    int fd;
    ~FdCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

qint64 size_of(int fd)
{
    struct stat st
    {
    };
    return ::fstat(fd, &st) == 0 ? qint64(st.st_size) : -1;
}

bool write_all(int fd, const QByteArray &data)
{
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The last take bytes of the file, or nothing when it cannot be read.
QByteArray tail_of(const QString &name, qint64 take, bool *whole)
{
    const FdCloser file{::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC)};
    const qint64 size = file.fd >= 0 ? size_of(file.fd) : -1;
    if (size <= 0)
        return {};
    take = std::min(take, size);
    QByteArray data(int(take), Qt::Uninitialized);
    if (::pread(file.fd, data.data(), size_t(take), off_t(size - take)) != ssize_t(take))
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
        std::rename(QFile::encodeName(file_name(g - 1)).constData(),
            QFile::encodeName(file_name(g)).constData());
}

int AuditFile::open_for_append() const
{
    const int fd = ::open(
        QFile::encodeName(m_path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    // A file made by an older version, or copied in, may be readable by others.
    if (fd >= 0)
        ::fchmod(fd, 0600);
    return fd;
}

bool AuditFile::append(const QByteArray &line) const
{
    const QByteArray data = line + '\n';
    FdCloser file{open_for_append()};
    const qint64 size = file.fd >= 0 ? size_of(file.fd) : 0;
    if (size > 0 && size + data.size() > m_max_file_bytes) {
        ::close(file.fd);
        rotate();
        file.fd = open_for_append();
    }
    return file.fd >= 0 && write_all(file.fd, data);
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
