#include "app/startup/qt_translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/foundation/app_constants.h"

QStringList QtTranslation::folders()
{
    const QString exe_dir =
        app_constants::resolve_base_dir(QCoreApplication::applicationFilePath());
    return {QLibraryInfo::location(QLibraryInfo::TranslationsPath),
        QDir(exe_dir).filePath(QStringLiteral("translations"))};
}

bool QtTranslation::install(QCoreApplication &app, const QStringList &search)
{
    auto *translator = new QTranslator(&app);
    for (const QString &folder : search) {
        if (translator->load(QString::fromLatin1(CATALOGUE), folder))
            return QCoreApplication::installTranslator(translator);
    }
    delete translator;
    return false;
}
