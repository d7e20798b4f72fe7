#include "app/startup/font_registrar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

#include "app/foundation/app_constants.h"

QStringList FontRegistrar::register_fonts(const QStringList &folders, const AddFont &add_font)
{
    QStringList registered;
    for (const char *file : {"Roboto-Bold.ttf", "RobotoMono-Bold.ttf"}) {
        for (const QString &folder : folders) {
            const QString path = QDir(folder).filePath(QString::fromLatin1(file));
            if (!QFileInfo::exists(path))
                continue;
            try {
                add_font(path);
            } catch (...) {
                // A font that fails to register leaves Qt's substitute in place.
            }
            registered << path;
        }
    }
    return registered;
}

void FontRegistrar::register_application_fonts()
{
    const QString exe_dir =
        app_constants::resolve_base_dir(QCoreApplication::applicationFilePath());
    register_fonts({BASE_DIR(), exe_dir}, [](const QString &path) {
        QFontDatabase::addApplicationFont(path);
    });
}
