// TcpReachabilityProbe - the real probe: one worker thread opens every connection of a batch at
// once with non-blocking sockets and ends the batch at one shared deadline.
#pragma once

#include <QThread>

#include "app/directory/reachability_probe.h"

class TcpReachabilityProbe : public ReachabilityProbe
{
    Q_OBJECT
public:
    explicit TcpReachabilityProbe(QObject *parent = nullptr, int timeout_ms = PROBE_TIMEOUT_MS);
    ~TcpReachabilityProbe() override;

    void probe(quint64 batch, const QVector<ProbeTarget> &targets) override;

private:
    QThread m_thread;
    QObject *m_worker = nullptr;
};
