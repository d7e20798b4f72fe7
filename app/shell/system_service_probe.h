// SystemServiceProbe - reads the system service's state and whether its agent answers, on the
// status watcher's worker thread, where asking the service manager may block for seconds.
#pragma once

#include <QObject>
#include <QString>

class ServiceFactory;

class SystemServiceProbe : public QObject
{
    Q_OBJECT
public:
    explicit SystemServiceProbe(ServiceFactory &factory);

    /// One reading; the agent is asked only while the service runs. Worker thread.
    void probe();

signals:
    void probed(const QString &state, bool active);

private:
    ServiceFactory &m_factory;
};
