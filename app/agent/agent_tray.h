// AgentTray - the access agent's icon in the tray of the desktop it serves, so that whoever sits
// there sees that the machine is reachable, by which ID, and how many operators are connected
// now. The agent also runs where nobody is logged in (no tray at all); the icon comes up once
// a tray is there. It offers nothing to click: the agent may run as the system account, and
// nothing it opens may serve the user in front with the system's rights.
#pragma once

#include <functional>

#include <QObject>
#include <QString>

class QSystemTrayIcon;
class QTimer;

class AgentTray : public QObject
{
    Q_OBJECT
public:
    /// sessions answers the number of operators connected now.
    AgentTray(const QString &device_id, std::function<int()> sessions, QObject *parent = nullptr);

    /// Whether the desktop offers a tray; tests replace it.
    static bool (*tray_available_probe)();
    /// How often the tray and the session count are looked at again.
    static constexpr int POLL_MS = 2500;

    /// Shows the icon when a tray has come up, and brings its text up to date.
    void refresh();
    QSystemTrayIcon *icon() const { return m_icon; }
    QString tool_tip() const;

private:
    QString m_device_id;
    std::function<int()> m_sessions;
    QSystemTrayIcon *m_icon = nullptr;
    QTimer *m_timer = nullptr;
};
