#include <QFileInfo>

#include "components/file_transfer.h"

namespace file_transfer {

bool is_plain_file_name(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QChar(0));
}

QString unused_file_path(const QString &folder, const QString &name)
{
    const QFileInfo info(name);
    const QString stem = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString candidate = folder + QLatin1Char('/') + name;
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = folder + QLatin1Char('/') + stem + QStringLiteral(" (%1)").arg(n) + suffix;
    return candidate;
}

QString partial_file_path(const QString &folder, const QString &name, const QString &transfer_id)
{
    return folder + QStringLiteral("/.") + name + QLatin1Char('.') + transfer_id.left(16)
        + QStringLiteral(".part");
}

} // namespace file_transfer
