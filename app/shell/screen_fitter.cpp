#include "app/shell/screen_fitter.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

ScreenFitter::ScreenFitter(QWidget *window)
    : QObject(window)
    , m_window(window)
{
}

QScreen *ScreenFitter::current_screen() const
{
    if (!QGuiApplication::instance())
        return nullptr;
    if (QWindow *handle = m_window->windowHandle()) {
        if (QScreen *scr = handle->screen())
            return scr;
    }
    return QGuiApplication::primaryScreen();
}

void ScreenFitter::fit(bool force_maximize)
{
    QScreen *scr = current_screen();
    if (!scr)
        return;
    attach(scr);
    const QRect avail = scr->availableGeometry();
    if (avail.width() <= 0 || avail.height() <= 0 || !force_maximize)
        return;
    if (!m_window->isMaximized())
        m_window->setWindowState(
            (m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void ScreenFitter::setup_watcher()
{
    auto *app = qobject_cast<QGuiApplication *>(QGuiApplication::instance());
    if (!app)
        return;
    connect(app, &QGuiApplication::primaryScreenChanged, this, &ScreenFitter::on_screen_changed);
    connect(app, &QGuiApplication::screenAdded, this, &ScreenFitter::attach);
    for (QScreen *scr : QGuiApplication::screens())
        attach(scr);
}

void ScreenFitter::attach(QScreen *scr)
{
    if (!scr || m_watched_screens.contains(scr))
        return;
    m_watched_screens.insert(scr);
    // A removed screen leaves the set, so a new screen object at the same address is watched.
    connect(scr, &QObject::destroyed, this, [this, scr] {
        m_watched_screens.remove(scr);
    });
    connect(scr, &QScreen::geometryChanged, this, &ScreenFitter::on_screen_changed);
    connect(scr, &QScreen::availableGeometryChanged, this, &ScreenFitter::on_screen_changed);
    connect(scr, &QScreen::logicalDotsPerInchChanged, this, &ScreenFitter::on_screen_changed);
    connect(scr, &QScreen::physicalDotsPerInchChanged, this, &ScreenFitter::on_screen_changed);
}

void ScreenFitter::window_shown()
{
    attach(current_screen());
    QWindow *handle = m_window->windowHandle();
    if (m_screen_changed_connected || !handle)
        return;
    m_screen_changed_connected = static_cast<bool>(
        connect(handle, &QWindow::screenChanged, this, &ScreenFitter::on_screen_changed));
}

void ScreenFitter::on_screen_changed()
{
    fit(true);
    // The timers have this object as receiver: they die with the window.
    QTimer::singleShot(80, this, [this] {
        fit(true);
    });
    QTimer::singleShot(280, this, [this] {
        fit(true);
    });
}
