// The real probe on loopback: a listening socket answers, a closed port refuses, a listener
// whose accept queue is full never answers; all three are known within one bounded wait.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include "app/directory/tcp_reachability_probe.h"
#include "components/socket_platform.h"
#include "tests/support/loopback_sockets.h"

namespace {

/// A port that listens with a full accept queue: further connection attempts get no answer.
struct SilentPort
{
    SilentPort()
        : listener(socket_platform::listen_tcp4(QStringLiteral("127.0.0.1"), 0, 0))
        , port(socket_platform::local_port(listener.get()))
    {
        // Fill the queue; these are never accepted.
        for (socket_platform::UniqueSocket &filler : fillers)
            filler = loopback_sockets::begin_connect(port);
        QTest::qWait(50);
    }
    socket_platform::UniqueSocket listener;
    socket_platform::UniqueSocket fillers[4];
    int port = 0;
};

} // namespace

class TcpReachabilityProbeTest : public QObject
{
    Q_OBJECT
private slots:
    void answers_each_target_once_within_the_wait();
};

void TcpReachabilityProbeTest::answers_each_target_once_within_the_wait()
{
    QTcpServer open;
    QVERIFY(open.listen(QHostAddress::LocalHost, 0));
    QTcpServer closing;
    QVERIFY(closing.listen(QHostAddress::LocalHost, 0));
    const int refused = closing.serverPort();
    closing.close();
    SilentPort silent;

    TcpReachabilityProbe probe(nullptr, 300);
    QSignalSpy answered(&probe, &ReachabilityProbe::answered);
    QSignalSpy finished(&probe, &ReachabilityProbe::finished);
    probe.probe(7,
        {{QStringLiteral("127.0.0.1"), open.serverPort()}, {QStringLiteral("127.0.0.1"), refused},
            {QStringLiteral("127.0.0.1"), silent.port}, {QString(), 5900},
            {QStringLiteral("127.0.0.1"), 0}});

    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.at(0).at(0).toULongLong(), 7ULL);
    QMap<int, bool> by_index;
    for (const QList<QVariant> &a : qAsConst(answered)) {
        QCOMPARE(a.at(0).toULongLong(), 7ULL);
        QVERIFY(!by_index.contains(a.at(1).toInt()));
        by_index.insert(a.at(1).toInt(), a.at(2).toBool());
    }
    QCOMPARE(
        by_index, (QMap<int, bool>{{0, true}, {1, false}, {2, false}, {3, false}, {4, false}}));
}

QTEST_MAIN(TcpReachabilityProbeTest)
#include "tcp_reachability_probe_test.moc"
