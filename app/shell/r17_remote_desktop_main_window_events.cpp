// The main window's events and its few cross-thread paths: close and tray, show and resize,
// incoming chat, and the ordered shutdown.
#include <exception>

#include <QApplication>
#include <QCloseEvent>
#include <QStackedWidget>
#include <QTimer>

#include "app/panel/remote_session_widget.h"
#include "app/shell/r17_remote_desktop_main_window.h"
#include "app/shell/screen_fitter.h"
#include "app/shell/service_factory.h"
#include "app/shell/sessions_page.h"
#include "app/shell/shell_page.h"
#include "app/shell/shell_services.h"
#include "app/shell/sidebar_tabs_proxy.h"
#include "app/shell/status_ticker.h"
#include "app/shell/tray_controller.h"
#include "components/crypto_protocol.h"
#include "components/network_engine.h"

void R17RemoteDesktopMainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_quitting && identity().unattended_enabled()) {
        // Unattended access stays served: the window goes, the application stays.
        QApplication::setQuitOnLastWindowClosed(false);
        if (m_factory->desktop_has_tray()) {
            m_tray->ensure_tray();
            hide();
            m_tray->notify_hidden_once();
        } else {
            // No tray to come back from: a minimised window stays reachable.
            showMinimized();
        }
        // The session manager closes every window before a logoff or shutdown: refusing
        // would hold the whole session up, and the services stop when the session ends.
        if (qApp->isSavingSession())
            event->accept();
        else
            event->ignore();
        return;
    }
    shutdown_services();
    QMainWindow::closeEvent(event);
    // An earlier hide to the tray turned quit-on-last-window off; a real close still ends
    // the application rather than leaving a process with no window and no tray icon.
    QCoreApplication::quit();
}

void R17RemoteDesktopMainWindow::_show_from_tray()
{
    showNormal();
    raise();
    activateWindow();
}

void R17RemoteDesktopMainWindow::_quit_from_tray()
{
    m_quitting = true;
    close();
    QCoreApplication::quit();
}

void R17RemoteDesktopMainWindow::_close_sessions() noexcept
{
    // A copy: every close takes its panel out of client_sessions while the loop runs.
    const QList<RemoteSessionWidget *> sessions = client_sessions();
    for (RemoteSessionWidget *panel : sessions) {
        try {
            panel->close_session();
        } catch (const std::exception &e) {
            qWarning("Closing a session failed: %s", e.what());
        }
    }
}

void R17RemoteDesktopMainWindow::shutdown_services() noexcept
{
    if (m_services_stopped)
        return;
    m_services_stopped = true;
    // The tick would start the host server again, and its watcher reads through the service
    // factory, which goes with the window.
    if (m_ticker)
        m_ticker->stop();
    if (m_tray)
        m_tray->hide_icon();
    if (m_sessions_page)
        _close_sessions();
    if (m_services)
        m_services->shutdown();
}

void R17RemoteDesktopMainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    m_fitter->window_shown();
    _apply_responsive_layout();
}

void R17RemoteDesktopMainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (m_frame.main_stack)
        _apply_responsive_layout();
}

void R17RemoteDesktopMainWindow::_on_host_chat(const QString &sender, const QString &text)
{
    // Remote text: one clipped plain line, never markup.
    const QString line = network_engine::clean_text(sender + QStringLiteral(": ") + text, 200);
    if (!isVisible())
        m_tray->show_note(QStringLiteral("Quorvel — sohbet"), line);
    show_status(QStringLiteral("Sohbet · ") + line, 15000);
}

void R17RemoteDesktopMainWindow::_bring_up(RemoteSessionWidget *panel)
{
    Q_UNUSED(panel)
    m_tabs->setCurrentIndex(PAGE_SESSIONS);
    if (isMinimized())
        showNormal();
    else if (!isVisible())
        show();
    raise();
    activateWindow();
}
