// The real probe on loopback: a listening socket answers, a closed port refuses, a listener
// whose accept queue is full never answers; all three are known within one bounded wait.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/directory/tcp_reachability_probe.h"

namespace {

/// A port that listens with a full accept queue: further connection attempts get no answer.
struct SilentPort
{
    SilentPort()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(listener, 0);
        socklen_t len = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);
        port = ntohs(a.sin_port);
        // Fill the queue; these are never accepted.
        for (int &fd : fillers) {
            fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        }
        QTest::qWait(50);
    }
    ~SilentPort()
    {
        for (int fd : fillers)
            ::close(fd);
        ::close(listener);
    }
    int listener = -1;
    int fillers[4] = {-1, -1, -1, -1};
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
