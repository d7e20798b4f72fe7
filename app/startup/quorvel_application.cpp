#include "app/startup/quorvel_application.h"

#include <QEvent>
#include <QFont>
#include <QStyleFactory>

#include "app/foundation/runtime_error_hook.h"
#include "app/startup/font_registrar.h"
#include "app/startup/placeholder_tint.h"
#include "app/startup/qt_translation.h"

QuorvelApplication::QuorvelApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool QuorvelApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const QString where = QStringLiteral("while delivering event %1 to %2 \"%3\"")
                                  .arg(int(event->type()))
                                  .arg(QString::fromLatin1(receiver->metaObject()->className()),
                                      receiver->objectName());
        RuntimeErrorHook::report_current_exception(where);
        return false;
    }
}

void QuorvelApplication::apply_look()
{
    QtTranslation::install(*this);
    setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    PlaceholderTint::install(this);
    setApplicationName(QStringLiteral("Quorvel"));
    FontRegistrar::register_application_fonts();
    setFont(QFont(QStringLiteral("Roboto"), 10, QFont::Bold));
}
