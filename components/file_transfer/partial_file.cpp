#include <QFile>

#include "components/crypto_protocol.h"
#include "components/file_transfer.h"
#include "components/file_transfer/random_token.h"

namespace file_transfer {

PartialFile::PartialFile(const QString &folder)
{
    // 128 random bits do not clash by chance; a few tries cover a name someone planted. The
    // exclusive creation refuses such a name, a link included, so nothing planted in the
    // folder is ever opened or truncated, and the file is owner-only from its creation on.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const QString path =
            folder + QStringLiteral("/.") + random_token() + QStringLiteral(".part");
        bool taken = false;
        m_file = crypto_protocol::create_private_file(path, &taken);
        if (m_file) {
            m_path = path;
            return;
        }
        if (!taken)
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
