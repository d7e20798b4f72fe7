// TrayController - the system tray icon that keeps the application reachable while its window
// is hidden for unattended access, with its menu and its one balloon per run.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

class QWidget;

class TrayController : public QObject
{
    Q_OBJECT
public:
    explicit TrayController(QWidget *window);

    /// Creates and shows the icon once; it stays until hide_icon.
    void ensure_tray();
    /// The balloon telling that the application keeps running; once per run.
    void notify_hidden_once();
    /// A short note while the window is hidden (a chat line, for example); plain text.
    bool show_note(const QString &title, const QString &text);
    void hide_icon();
    QSystemTrayIcon *tray() const { return m_tray; }

signals:
    void show_requested();
    void quit_requested();

private:
    void _on_activated(QSystemTrayIcon::ActivationReason reason);

    QWidget *m_window;
    QPointer<QSystemTrayIcon> m_tray;
    bool m_tray_notified = false;
};
