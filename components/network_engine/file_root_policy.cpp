#include <QDir>
#include <QFileInfo>

#include "components/crypto_protocol.h"
#include "components/network_engine.h"

namespace network_engine {

FileRootPolicy::FileRootPolicy(const QString &root)
{
    QDir().mkpath(root);
    const QString canonical = QFileInfo(root).canonicalFilePath();
    m_root = canonical.isEmpty() ? QDir::cleanPath(QFileInfo(root).absoluteFilePath()) : canonical;
    // What operators send lands here: only this user may list or read it, and a root made
    // earlier with the default umask is tightened as well.
    crypto_protocol::restrict_to_owner(m_root);
}

QString FileRootPolicy::default_root()
{
    return QDir::home().filePath(QStringLiteral("Quorvel_Dosyalar"));
}

bool FileRootPolicy::inside(const QString &real) const
{
    return real == m_root
        || real.startsWith(m_root.endsWith(QLatin1Char('/')) ? m_root : m_root + QLatin1Char('/'));
}

std::optional<QString> FileRootPolicy::resolve(const QString &requested) const
{
    QString req = requested.trimmed();
    req.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Nothing else is looked at before the request is known to name a file: on Windows even
    // asking whether \\server\share exists would open a connection to that machine.
    if (req.contains(QChar(0)) || names_device_or_other_machine(req))
        return std::nullopt;
    if (req.isEmpty() || req == QLatin1String(".") || req == QLatin1String("/"))
        return m_root;
    const QString joined = QDir::isAbsolutePath(req) ? req : m_root + QLatin1Char('/') + req;
    const QString clean = QDir::cleanPath(joined);
    // Follow every symbolic link: an existing target by itself, a new one through its parent,
    // so a link inside the root that points out of it cannot be used to escape.
    const QFileInfo info(clean);
    QString real;
    if (info.exists()) {
        real = info.canonicalFilePath();
    } else {
        const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (parent.isEmpty() || info.fileName().isEmpty() || info.isSymLink())
            return std::nullopt;
        real = parent + QLatin1Char('/') + info.fileName();
    }
    if (real.isEmpty() || !inside(real))
        return std::nullopt;
    return real;
}

} // namespace network_engine
