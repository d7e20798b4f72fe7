// The state of the installed system service, as the service manager reports it.
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include "components/r17_remote_agent.h"

namespace r17_remote_agent {

namespace {

// Asked every few seconds from a worker thread: a hung service manager is given up on, and a
// thread asked to stop is not kept waiting for it.
constexpr int QUERY_TIMEOUT_MS = 1500;
constexpr int QUERY_POLL_MS = 50;

bool finished_in_time(QProcess &proc)
{
    QElapsedTimer clock;
    clock.start();
    while (!proc.waitForFinished(QUERY_POLL_MS)) {
        if (proc.state() == QProcess::NotRunning)
            return false;
        if (clock.hasExpired(QUERY_TIMEOUT_MS)
            || QThread::currentThread()->isInterruptionRequested())
            return false;
    }
    return true;
}

QString query_systemd_unit()
{
    const QString systemctl = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    if (systemctl.isEmpty())
        return QStringLiteral("not installed");
    QProcess proc;
    proc.setProcessChannelMode(QProcess::SeparateChannels);
    proc.start(systemctl,
        {QStringLiteral("is-active"), QStringLiteral("--"),
            QString::fromLatin1(SYSTEM_SERVICE_UNIT)});
    if (!finished_in_time(proc)) {
        proc.kill();
        proc.waitForFinished(200);
        return QStringLiteral("unknown");
    }
    // "active", "inactive", "failed", "activating"...; empty when no service manager runs.
    const QString state = QString::fromLocal8Bit(proc.readAllStandardOutput()).trimmed();
    if (state == QLatin1String("active"))
        return QStringLiteral("running");
    return state.isEmpty() ? QStringLiteral("unknown") : state;
}

} // namespace

QString system_service_state()
{
    return query_systemd_unit();
}

bool system_service_active()
{
    // The unit runs the access agent itself, so an active unit is an answering agent.
    return query_systemd_unit() == QLatin1String("running");
}

} // namespace r17_remote_agent
