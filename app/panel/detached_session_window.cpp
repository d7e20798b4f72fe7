#include "app/panel/detached_session_window.h"

#include <QCloseEvent>

#include "app/panel/remote_session_widget.h"

DetachedSessionWindow::DetachedSessionWindow()
    : QMainWindow(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void DetachedSessionWindow::closeEvent(QCloseEvent *event)
{
    // The teardown takes the panel out before closing, so then there is nothing to dock.
    if (auto *panel = qobject_cast<RemoteSessionWidget *>(takeCentralWidget()))
        panel->_reattach();
    QMainWindow::closeEvent(event);
}
