#include <cerrno>

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include "components/file_transfer.h"
#include "components/file_transfer/random_token.h"

namespace file_transfer {

namespace {

// O_EXCL refuses an existing name, a symbolic link included, so nothing planted in the folder
// is ever opened or truncated; the mode is set at creation, never widened by a later chmod.
int create_exclusive(const QString &path)
{
    for (;;) {
        const int fd = ::open(QFile::encodeName(path).constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

} // namespace

PartialFile::PartialFile(const QString &folder)
{
    // 128 random bits do not clash by chance; a few tries cover a name someone planted.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const QString path =
            folder + QStringLiteral("/.") + random_token() + QStringLiteral(".part");
        const int fd = create_exclusive(path);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return;
        auto file = std::make_unique<QFile>();
        if (!file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            QFile::remove(path);
            return;
        }
        m_file = std::move(file);
        m_path = path;
        return;
    }
}

PartialFile::~PartialFile()
{
    if (!m_file || m_kept)
        return;
    m_file->close();
    QFile::remove(m_path);
}

bool PartialFile::is_open() const
{
    return m_file && m_file->isOpen();
}

bool PartialFile::write(const QByteArray &data)
{
    return is_open() && m_file->write(data) == data.size();
}

bool PartialFile::commit(const QString &target)
{
    if (!is_open() || !m_file->flush())
        return false;
    m_file->close();
    // Qt renames without replacing: a file that appeared at target meanwhile stays as it was.
    m_kept = QFile::rename(m_path, target);
    return m_kept;
}

} // namespace file_transfer
