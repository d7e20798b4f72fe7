#include "app/startup/font_registrar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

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
    register_symbol_fallback({BASE_DIR(), exe_dir});
}

QString FontRegistrar::register_symbol_fallback(const QStringList &folders)
{
    QStringList candidates;
    for (const QString &folder : folders)
        candidates << QDir(folder).filePath(QString::fromLatin1(SYMBOL_FONT_FILE));
    candidates << QString::fromLatin1(SYSTEM_SYMBOL_FONT);
    // The faces the application's families come out as: themselves once registered, else
    // what Qt puts in their place. Only a face that is there takes the symbols as substitute;
    // a missing one would take the symbol face for all its text.
    QStringList faces;
    for (const char *family : {"Roboto", "Roboto Mono"})
        faces << QFontInfo(QFont(QString::fromLatin1(family))).family();
    faces.removeDuplicates();
    for (const QString &path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        const QStringList families =
            QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(path));
        if (families.isEmpty())
            continue;
        // Qt looks a glyph that a face lacks up in the face's substitutes before it draws a
        // box; fontconfig's own fallback does not offer a font registered here.
        for (const QString &face : faces)
            QFont::insertSubstitution(face, families.constFirst());
        return families.constFirst();
    }
    return QString();
}
