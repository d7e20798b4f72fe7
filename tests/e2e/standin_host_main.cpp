// Serves incoming sessions for $HOME's identity the way the main window's start-up does (full
// mode allowed, remote shell off, a fresh temporary password, LAN announcements), for as long as
// the program that will do this itself does not yet. Ends on SIGTERM or SIGINT.
//   qv_e2e_standin_host [BIND_ADDRESS]     (default: every address, as the program listens)
#include <csignal>
#include <cstdio>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include "components/crypto_protocol.h"
#include "components/network_engine.h"

namespace {

int g_signal_fds[2] = {-1, -1};

void on_signal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signal_fds[0], &byte, 1);
}

void quit_on_signals(QCoreApplication &app)
{
    ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signal_fds);
    auto *notifier = new QSocketNotifier(g_signal_fds[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, on_signal);
    std::signal(SIGINT, on_signal);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    quit_on_signals(app);
    crypto_protocol::DeviceIdentity identity;
    network_engine::AuditLogger audit(identity.config_dir());
    network_engine::R17HostServer server(
        identity, crypto_protocol::generate_random_session_password(), audit);
    server.set_host_allowed_mode(QStringLiteral("full"));
    server.set_allow_remote_shell(false);
    if (argc > 1)
        server.set_bind_host(QString::fromLocal8Bit(argv[1]));
    network_engine::R17LanDiscoveryService lan(identity);
    try {
        const int port = server.start();
        lan.set_announced_port(port);
        lan.start();
        std::printf("listening on %d\n", port);
        std::fflush(stdout);
    } catch (const crypto_protocol::SecurityError &e) {
        std::fprintf(stderr, "qv_e2e_standin_host: %s\n", e.what());
        return 1;
    }
    const int rc = app.exec();
    lan.stop();
    server.stop();
    return rc;
}
