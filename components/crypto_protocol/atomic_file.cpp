#include "components/crypto_protocol/atomic_file.h"

#include <cerrno>
#include <cstdio>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "components/crypto_protocol/crypto_primitives.h"
#include "components/crypto_protocol/error_texts.h"

namespace crypto_protocol {

void ensure_private_dir(const QString &dir)
{
    if (!QDir().mkpath(dir))
        throw storage_error(dir);
    if (::chmod(QFile::encodeName(dir).constData(), 0700) != 0)
        throw storage_error(dir);
}

void write_private_file(const QString &path, const QByteArray &data)
{
    // The temporary file is created 0600 from the start (O_EXCL, explicit mode), so the secret
    // is never readable by others, not even for the moment before a chmod.
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temp = target + ".tmp-" + random_bytes(6).toHex();
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw storage_error(path);
    const char *p = data.constData();
    qint64 left = data.size();
    bool ok = true;
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        p += n;
        left -= n;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(temp.constData(), target.constData()) != 0) {
        ::unlink(temp.constData());
        throw storage_error(path);
    }
}

std::optional<QByteArray> read_private_file(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw storage_error(path);
    return file.readAll();
}

QString move_aside(const QString &path)
{
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    for (int i = 1; QFileInfo::exists(aside); ++i)
        aside = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(i);
    return QFile::rename(path, aside) ? aside : QString();
}

} // namespace crypto_protocol
