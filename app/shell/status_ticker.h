// StatusTicker - the 2500 ms status tick: keeps the host server and the system service from
// serving together, tells how this machine is reached, counts the sessions and lists the
// operators connected to this machine, each with a button that cuts them off. The system
// service's state comes from a watcher that reads it off the GUI thread.
#pragma once

#include <functional>

#include <QMap>
#include <QObject>
#include <QString>

#include "app/shell/host_service.h"

class QLabel;
class QTimer;
class ServiceFactory;
class ShellServices;
class SystemServiceWatcher;
struct LocalAccessUi;

class StatusTicker : public QObject
{
    Q_OBJECT
public:
    static constexpr int TICK_MS = 2500;

    StatusTicker(ShellServices &services, ServiceFactory &probe, QObject *parent);

    /// The connection centre's widgets written each tick; none while it does not exist.
    void set_local_access(const LocalAccessUi *access) { m_access = access; }
    /// The frame's count of sessions, written each tick.
    void set_session_badge(QLabel *session_count_badge)
    {
        m_session_count_badge = session_count_badge;
    }
    void set_outgoing_count(std::function<int()> count) { m_outgoing_count = std::move(count); }
    /// Starts the repeating timer.
    void start();
    /// Stops the timer and the watcher's thread; the service factory must still exist.
    void stop();
    QTimer *timer() const { return m_timer; }
    SystemServiceWatcher *service_watcher() const { return m_watcher; }

    /// One tick, on the reading of the service state the watcher last made; asks for the
    /// next one. GUI thread, never blocks on the service manager.
    void refresh();

private:
    struct ServiceView
    {
        bool service_on = false;
        bool service_ok = false;
        bool ready = false;
    };

    ServiceView _arbitrate();
    void _show_access(const ServiceView &view);
    void _fill_incoming(const QMap<QString, HostService::SessionInfo> &incoming);

    ShellServices &m_services;
    SystemServiceWatcher *m_watcher;
    const LocalAccessUi *m_access = nullptr;
    QLabel *m_session_count_badge = nullptr;
    std::function<int()> m_outgoing_count;
    QTimer *m_timer;
};
