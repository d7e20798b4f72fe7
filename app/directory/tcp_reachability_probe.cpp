#include "app/directory/tcp_reachability_probe.h"

#include <memory>

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

/// Lives on the probe thread. One batch at a time owns its sockets; a newer batch does not
/// cancel an older one, whose answers the directory drops by their batch number.
class ProbeWorker : public QObject
{
public:
    ProbeWorker(ReachabilityProbe *probe, int timeout_ms)
        : m_probe(probe)
        , m_timeout_ms(timeout_ms)
    {
    }

    ~ProbeWorker() override
    {
        // A socket still connecting reports its state once more while it is destroyed; by
        // then there is nobody to tell.
        const auto sockets = findChildren<QTcpSocket *>();
        for (QTcpSocket *s : sockets)
            QObject::disconnect(s, nullptr, nullptr, nullptr);
    }

    void run(quint64 batch, const QVector<ProbeTarget> &targets)
    {
        auto *owner = new QObject(this);
        auto remaining = std::make_shared<int>(int(targets.size()));
        const auto answer = [this, batch, owner, remaining](int index, bool online) {
            emit_answer(batch, index, online);
            if (--*remaining == 0)
                finish(batch, owner);
        };
        if (targets.isEmpty()) {
            finish(batch, owner);
            return;
        }
        for (int i = 0; i < targets.size(); ++i)
            start_one(owner, targets.at(i), i, answer);
        // The one bounded wait of the batch: whoever has not answered by now is offline.
        QTimer::singleShot(m_timeout_ms, owner, [owner] {
            const auto sockets =
                owner->findChildren<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly);
            for (QTcpSocket *s : sockets)
                s->abort();
        });
    }

private:
    template <typename Answer>
    void start_one(QObject *owner, const ProbeTarget &t, int index, const Answer &answer)
    {
        auto *socket = new QTcpSocket(owner);
        auto done = std::make_shared<bool>(false);
        const auto settle = [socket, done, index, answer](bool online) {
            if (*done)
                return;
            *done = true;
            answer(index, online);
            socket->abort();
            socket->deleteLater();
        };
        QObject::connect(socket, &QTcpSocket::connected, socket, [settle] {
            settle(true);
        });
        QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, [settle] {
            settle(false);
        });
        QObject::connect(socket, &QAbstractSocket::stateChanged, socket,
            [settle](QAbstractSocket::SocketState state) {
                if (state == QAbstractSocket::UnconnectedState)
                    settle(false);
            });
        if (t.host.trimmed().isEmpty() || t.port < 1 || t.port > 65535) {
            settle(false);
            return;
        }
        socket->connectToHost(t.host.trimmed(), quint16(t.port));
    }

    void emit_answer(quint64 batch, int index, bool online)
    {
        QMetaObject::invokeMethod(
            m_probe,
            [probe = m_probe, batch, index, online] {
                emit probe->answered(batch, index, online);
            },
            Qt::QueuedConnection);
    }

    void finish(quint64 batch, QObject *owner)
    {
        owner->deleteLater();
        QMetaObject::invokeMethod(
            m_probe,
            [probe = m_probe, batch] {
                emit probe->finished(batch);
            },
            Qt::QueuedConnection);
    }

    ReachabilityProbe *m_probe;
    int m_timeout_ms;
};

} // namespace

TcpReachabilityProbe::TcpReachabilityProbe(QObject *parent, int timeout_ms)
    : ReachabilityProbe(parent)
{
    m_thread.setObjectName(QStringLiteral("qv-directory-probe"));
    m_worker = new ProbeWorker(this, timeout_ms);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

TcpReachabilityProbe::~TcpReachabilityProbe()
{
    m_thread.requestInterruption();
    m_thread.quit();
    m_thread.wait(2000);
}

void TcpReachabilityProbe::probe(quint64 batch, const QVector<ProbeTarget> &targets)
{
    auto *worker = static_cast<ProbeWorker *>(m_worker);
    QMetaObject::invokeMethod(
        worker,
        [worker, batch, targets] {
            worker->run(batch, targets);
        },
        Qt::QueuedConnection);
}
