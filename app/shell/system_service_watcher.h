// SystemServiceWatcher - the system service's state as last read on a worker thread, kept for
// the status tick: asking the service manager can take seconds, the GUI thread may not wait.
#pragma once

#include <QObject>
#include <QString>

class QThread;
class ServiceFactory;
class SystemServiceProbe;

class SystemServiceWatcher : public QObject
{
    Q_OBJECT
public:
    struct Reading
    {
        QString state;
        bool active = false;
    };

    /// Starts the worker. Until its first reading, `initial_state` stands, and a running
    /// service counts as answering, as a running unit runs its agent.
    SystemServiceWatcher(ServiceFactory &factory, const QString &initial_state, QObject *parent);
    ~SystemServiceWatcher() override;

    /// The latest reading. GUI thread, never blocks.
    const Reading &cached() const { return m_cached; }
    /// Asks for a new reading. One runs at a time; asked again meanwhile, one more follows.
    void refresh();
    /// Stops the worker, waiting at most 2 s; refresh() does nothing afterwards. The factory
    /// must outlive this call.
    void stop();

signals:
    /// A new reading is in cached().
    void updated();
    /// Carries the request into the worker thread.
    void _probe_requested();

private:
    void _on_probed(const QString &state, bool active);

    Reading m_cached;
    QThread *m_thread = nullptr;
    SystemServiceProbe *m_probe = nullptr;
    bool m_in_flight = false;
    bool m_again = false;
};
