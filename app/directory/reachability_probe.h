// ReachabilityProbe - answers, for a batch of saved machines, which ones accept a TCP
// connection. The probes of a batch run together, off the GUI thread, and the batch is over
// within one bounded wait, so the directory never freezes while its online column fills in.
#pragma once

#include <QObject>
#include <QString>
#include <QVector>

struct ProbeTarget
{
    QString host;
    int port = 0;
};

class ReachabilityProbe : public QObject
{
    Q_OBJECT
public:
    /// Per probe, as the directory has always allowed a machine to answer.
    static constexpr int PROBE_TIMEOUT_MS = 350;

    using QObject::QObject;

    /// Starts the batch and returns at once. Each target is answered once, on the GUI thread,
    /// by answered(batch, index, online); finished(batch) follows the last answer.
    virtual void probe(quint64 batch, const QVector<ProbeTarget> &targets) = 0;

signals:
    void answered(quint64 batch, int index, bool online);
    void finished(quint64 batch);
};
