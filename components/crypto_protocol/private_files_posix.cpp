// Owner-only files on POSIX: the mode is given when a file is made, so it is never readable by
// others, not even for the moment before a chmod.
#include <cerrno>
#include <cstdio>

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "components/crypto_protocol.h"
#include "components/crypto_protocol/atomic_file.h"

namespace crypto_protocol {

namespace {

int open_retrying(const QString &path, int flags, mode_t mode)
{
    for (;;) {
        const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

std::unique_ptr<QFile> file_of(int fd, QIODevice::OpenMode mode)
{
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

} // namespace

std::unique_ptr<QFile> create_private_file(const QString &path, bool *name_taken)
{
    // O_EXCL refuses an existing name, a symbolic link included; O_NOFOLLOW says so twice.
    const int fd = open_retrying(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (name_taken)
        *name_taken = fd < 0 && errno == EEXIST;
    if (fd < 0)
        return nullptr;
    auto file = file_of(fd, QIODevice::WriteOnly);
    if (!file)
        QFile::remove(path);
    return file;
}

std::unique_ptr<QFile> open_private_append(const QString &path)
{
    const int fd = open_retrying(path, O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (fd < 0)
        return nullptr;
    // A file made by an older version, or copied in, may be readable by others.
    ::fchmod(fd, 0600);
    return file_of(fd, QIODevice::WriteOnly | QIODevice::Append);
}

bool restrict_to_owner(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st = {};
    if (::stat(name.constData(), &st) != 0)
        return false;
    return ::chmod(name.constData(), S_ISDIR(st.st_mode) ? 0700 : 0600) == 0;
}

bool sync_to_disk(QFile &file)
{
    return file.flush() && ::fsync(file.handle()) == 0;
}

bool replace_file(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString owner_only_rights_text()
{
    return QStringLiteral("izin 0600");
}

} // namespace crypto_protocol
