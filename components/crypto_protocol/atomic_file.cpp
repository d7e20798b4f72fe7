#include "components/crypto_protocol/atomic_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "components/crypto_protocol/crypto_primitives.h"
#include "components/crypto_protocol/error_texts.h"

namespace crypto_protocol {

void ensure_private_dir(const QString &dir)
{
    if (!QDir().mkpath(dir) || !restrict_to_owner(dir))
        throw storage_error(dir);
}

void write_private_file(const QString &path, const QByteArray &data)
{
    // The temporary file is owner-only from the start, so the secret is never readable by
    // others, and it reaches the disk before it takes the old file's place.
    const QString temp =
        path + QStringLiteral(".tmp-") + QString::fromLatin1(random_bytes(6).toHex());
    const std::unique_ptr<QFile> file = create_private_file(temp);
    if (!file)
        throw storage_error(path);
    bool ok = file->write(data) == data.size() && sync_to_disk(*file);
    file->close();
    ok = ok && file->error() == QFileDevice::NoError;
    if (!ok || !replace_file(temp, path)) {
        QFile::remove(temp);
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
