#include "app/shell/system_service_watcher.h"

#include <utility>

#include <QThread>

#include "app/shell/system_service_probe.h"

SystemServiceWatcher::SystemServiceWatcher(
    ServiceFactory &factory, const QString &initial_state, QObject *parent)
    : QObject(parent)
    , m_cached{initial_state, initial_state == QLatin1String("running")}
    , m_thread(new QThread)
    , m_probe(new SystemServiceProbe(factory))
{
    m_thread->setObjectName(QStringLiteral("qv-service-watch"));
    m_probe->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_probe, &QObject::deleteLater);
    connect(this, &SystemServiceWatcher::_probe_requested, m_probe, &SystemServiceProbe::probe,
        Qt::QueuedConnection);
    connect(m_probe, &SystemServiceProbe::probed, this, &SystemServiceWatcher::_on_probed,
        Qt::QueuedConnection);
    m_thread->start();
}

SystemServiceWatcher::~SystemServiceWatcher()
{
    stop();
}

void SystemServiceWatcher::refresh()
{
    if (!m_thread)
        return;
    // Requests never pile up behind a hung service manager: one runs, one more may wait.
    if (m_in_flight) {
        m_again = true;
        return;
    }
    m_in_flight = true;
    emit _probe_requested();
}

void SystemServiceWatcher::_on_probed(const QString &state, bool active)
{
    m_in_flight = false;
    m_cached = {state, active};
    emit updated();
    if (std::exchange(m_again, false))
        refresh();
}

void SystemServiceWatcher::stop()
{
    QThread *thread = std::exchange(m_thread, nullptr);
    if (!thread)
        return;
    m_probe = nullptr; // deleted on its own thread once that ends
    // A reading in progress gives up once interrupted, well within the wait.
    thread->requestInterruption();
    thread->quit();
    if (thread->wait(2000)) {
        delete thread;
        return;
    }
    // Deleting a running QThread aborts the process: let it go once its reading returns.
    qWarning("The service watcher did not stop in time");
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
}
