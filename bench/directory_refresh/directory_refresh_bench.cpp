// Refreshes a directory of 200 saved machines on the real probe: 100 listen on 127.0.0.1, 100
// point at a listener whose accept queue is full, so that their connection attempts get no
// answer at all. Prints, over several refreshes, the time until the tree is built and usable,
// the time until every online state is known and the longest gap between two ticks of a 1 ms
// timer on the GUI thread's event loop.
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QTimer>
#include <QTreeWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/directory/contacts_tree.h"
#include "app/directory/directory_page.h"
#include "bench/lib/bench_stats.h"
#include "tests/support/fake_hub.h"

namespace {

constexpr int ANSWERING = 100;
constexpr int SILENT = 100;
constexpr int ROUNDS = 10;

class BenchHub : public FakeHub
{
public:
    BenchHub()
        : row(new QHBoxLayout(&row_owner))
    {
    }
    int bound_port() const override { return 1; }

    QWidget row_owner;
    QHBoxLayout *row;
};

/// A loopback listener; with fill, its accept queue is full and later attempts get no answer.
int listener(int backlog, bool fill, std::vector<int> &fds)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(fd, backlog);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    fds.push_back(fd);
    for (int i = 0; fill && i < 4; ++i) {
        const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(c, reinterpret_cast<sockaddr *>(&a), sizeof a);
        fds.push_back(c);
    }
    return ntohs(a.sin_port);
}

crypto_protocol::OrderedRecord machine(int n, int port)
{
    return {{QStringLiteral("id"), QString::number(200000000 + n)},
        {QStringLiteral("name"), QStringLiteral("Makine %1").arg(n)},
        {QStringLiteral("host"), QStringLiteral("127.0.0.1")}, {QStringLiteral("port"), port},
        {QStringLiteral("password"), QString()}, {QStringLiteral("group"), QString()},
        {QStringLiteral("os"), QStringLiteral("Linux")}, {QStringLiteral("notes"), QString()}};
}

void print(const char *what, const std::vector<double> &ms)
{
    std::printf("%-34s p50 %7.1f ms   max %7.1f ms\n", what, bench_stats::percentile(ms, 0.5),
        bench_stats::percentile(ms, 1.0));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> fds;
    BenchHub hub;
    for (int i = 0; i < ANSWERING; ++i)
        hub.vault().add_or_update_contact(machine(i, listener(128, false, fds)));
    const int silent = listener(0, true, fds);
    for (int i = 0; i < SILENT; ++i)
        hub.vault().add_or_update_contact(machine(ANSWERING + i, silent));
    DirectoryPage page(hub);
    page.set_quick_access_row(hub.row);

    std::vector<double> usable, complete, stall;
    int online = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        QElapsedTimer clock;
        qint64 last_tick = 0;
        double longest = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, double(now - last_tick) / 1e6);
            last_tick = now;
        });
        QEventLoop loop;
        QObject::connect(&page, &DirectoryPage::online_states_known, &loop, &QEventLoop::quit);
        ticker.start(1);
        clock.start();
        page._refresh_contacts_tree();
        usable.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (page.probing())
            loop.exec();
        complete.push_back(double(clock.nsecsElapsed()) / 1e6);
        stall.push_back(longest);
        online = 0;
        const QTreeWidgetItem *group = page.ui().tree_contacts->topLevelItem(0);
        for (int i = 0; i < group->childCount(); ++i)
            online += group->child(i)->text(1) == ContactsTree::online_text();
    }
    std::printf("directory refresh: %d saved machines (%d answering, %d silent), %d rounds\n",
        ANSWERING + SILENT, ANSWERING, SILENT, ROUNDS);
    print("tree usable (refresh returned)", usable);
    print("every online state known", complete);
    print("longest GUI-thread stall", stall);
    std::printf("online after the last round: %d of %d\n", online, ANSWERING + SILENT);
    for (int fd : fds)
        ::close(fd);
    return 0;
}
