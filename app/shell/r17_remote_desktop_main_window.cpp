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
    Q_UNUSED(force_maximize); // every caller asks for the maximised state
    QScreen *scr = _current_screen();
    if (!scr)
        return;
    const QRect avail = scr->availableGeometry();
    if (avail.width() <= 0 || avail.height() <= 0)
        return;
    if (!isMaximized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}
