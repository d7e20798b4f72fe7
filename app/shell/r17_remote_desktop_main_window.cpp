#include "app/shell/r17_remote_desktop_main_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "app/startup/app_constants.h"
#include "app/startup/global_light_stylesheet.h"

R17RemoteDesktopMainWindow::R17RemoteDesktopMainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(APP_TITLE());
    setStyleSheet(QString::fromUtf8(GLOBAL_LIGHT_STYLESHEET));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("MainCentral"));
    setCentralWidget(central);
}

R17RemoteDesktopMainWindow::~R17RemoteDesktopMainWindow() = default;

QScreen *R17RemoteDesktopMainWindow::_current_screen() const
{
    if (QScreen *s = screen())
        return s;
    return QGuiApplication::primaryScreen();
}

void R17RemoteDesktopMainWindow::_fit_to_current_screen(bool force_maximize)
{
    QScreen *scr = _current_screen();
    if (!scr)
        return;
    const QRect avail = scr->availableGeometry();
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (!isMaximized() && !isFullScreen()) {
        const QRect frame = geometry();
        if (!avail.contains(frame))
            setGeometry(frame.intersected(avail).isEmpty() ? avail : frame.intersected(avail));
    }
    if (force_maximize && !isFullScreen())
        showMaximized();
}
