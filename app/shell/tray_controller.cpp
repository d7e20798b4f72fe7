#include "app/shell/tray_controller.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "components/ui_components.h"

TrayController::TrayController(QWidget *window)
    : QObject(window)
    , m_window(window)
{
}

void TrayController::ensure_tray()
{
    if (m_tray)
        return;
    QIcon icon = m_window->windowIcon();
    // Without the icon file an empty tray icon would be invisible, and with it the window.
    if (icon.isNull())
        icon = ui_components::navigation_icon(0, true);
    m_tray = new QSystemTrayIcon(icon, m_window);
    m_tray->setToolTip(QStringLiteral("Quorvel — gözetimsiz erişim açık"));
    auto *menu = new QMenu(m_window);
    connect(menu->addAction(QStringLiteral("Quorvel'i Göster")), &QAction::triggered, this,
        &TrayController::show_requested);
    connect(menu->addAction(QStringLiteral("Tamamen Kapat")), &QAction::triggered, this,
        &TrayController::quit_requested);
    m_tray->setContextMenu(menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, &TrayController::_on_activated);
    m_tray->show();
}

void TrayController::notify_hidden_once()
{
    if (!m_tray || m_tray_notified)
        return;
    m_tray_notified = true;
    m_tray->showMessage(QStringLiteral("Quorvel çalışmaya devam ediyor"),
        QStringLiteral("Gözetimsiz erişim açık. Tamamen kapatmak için simgeye sağ tıklayın."),
        QSystemTrayIcon::Information, 5000);
}

bool TrayController::show_note(const QString &title, const QString &text)
{
    if (!m_tray || !m_tray->isVisible())
        return false;
    m_tray->showMessage(title, text, QSystemTrayIcon::Information, 8000);
    return true;
}

void TrayController::hide_icon()
{
    if (m_tray)
        m_tray->hide();
}

void TrayController::_on_activated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        emit show_requested();
}
