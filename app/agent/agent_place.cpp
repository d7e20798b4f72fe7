#include "app/agent/agent_place.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const char FOLDER_NAME[] = "Quorvel";

/// A folder on a local drive in Qt's form without a trailing separator, or empty.
QString local_absolute(QString path)
{
    path = path.trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive_root(QStringLiteral("^[A-Za-z]:/"));
    if (!drive_root.match(path).hasMatch())
        return {};
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : qAsConst(parts)) {
        if (part == QLatin1String(".."))
            return {};
    }
    return parts.join(QLatin1Char('/')) + (parts.size() == 1 ? QStringLiteral("/") : QString());
}

QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

QString machine_data_dir(const std::function<QString(const char *)> &env)
{
    const QString name = QLatin1String(FOLDER_NAME);
    for (const char *variable : {"ProgramData", "ALLUSERSPROFILE"}) {
        const QString folder = local_absolute(env(variable));
        if (!folder.isEmpty())
            return joined(folder, name);
    }
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:$"));
    const QString system_drive = env("SystemDrive").trimmed();
    const QString root =
        drive.match(system_drive).hasMatch() ? system_drive.toUpper() : QStringLiteral("C:");
    return root + QStringLiteral("/ProgramData/") + name;
}
