#include "app/foundation/app_constants.h"

#include <QFileInfo>

#include "components/r17_build_info.h"

namespace app_constants {

QString resolve_base_dir(const QString &program_file)
{
    const QFileInfo info(program_file);
    const QString canonical = info.canonicalFilePath();
    return QFileInfo(canonical.isEmpty() ? info.absoluteFilePath() : canonical).absolutePath();
}

QString version_text(const QVariant &version)
{
    switch (version.userType()) {
    case QMetaType::QString:
        return version.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(version.toDouble(), 'g', 17);
    default:
        return version.toString();
    }
}

QString compose_app_title(const QString &version)
{
    return QStringLiteral("Quorvel v") + version + QStringLiteral(" \u2014 Uzak Masaüstü");
}

} // namespace app_constants

const QString &BASE_DIR()
{
    static const QString dir =
        app_constants::resolve_base_dir(app_constants::running_program_file());
    return dir;
}

const QString &APP_VERSION()
{
    static const QString version =
        app_constants::version_text(QString::fromUtf8(r17_build_info::VERSION));
    return version;
}

const QString &APP_TITLE()
{
    static const QString title = app_constants::compose_app_title(APP_VERSION());
    return title;
}
