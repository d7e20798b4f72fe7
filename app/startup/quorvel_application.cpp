#include "app/startup/quorvel_application.h"

#include <QEvent>

#include "app/foundation/runtime_error_hook.h"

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
