#include <cerrno>

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "app/agent/single_instance_lock.h"

std::unique_ptr<SingleInstanceLock> SingleInstanceLock::acquire(
    const QString &path, QString *error, bool *held)
{
    if (held)
        *held = false;
    // O_NOFOLLOW: a link planted at the name is not followed to somebody else's file.
    const int fd = ::open(
        QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *error = QStringLiteral("Ajan kilit dosyası açılamadı: %1").arg(path);
        return nullptr;
    }
    // flock belongs to this open file: a second open, even in this process, cannot take it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        if (held)
            *held = busy;
        *error = busy ? QStringLiteral("Bu bilgisayarda başka bir Quorvel ajanı zaten çalışıyor.")
                      : QStringLiteral("Ajan kilit dosyası kilitlenemedi: %1").arg(path);
        return nullptr;
    }
    return std::unique_ptr<SingleInstanceLock>(new SingleInstanceLock(fd));
}

SingleInstanceLock::~SingleInstanceLock()
{
    ::close(int(m_handle));
}
