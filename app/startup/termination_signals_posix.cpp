#include <csignal>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include "app/startup/termination_signals.h"

namespace {

int g_signal_fds[2] = {-1, -1};

extern "C" void on_termination_signal(int)
{
    // Only async-signal-safe work here: wake the event loop through the socket pair.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signal_fds[0], &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    const int read_fd = g_signal_fds[1];
    auto *notifier = new QSocketNotifier(read_fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [read_fd] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(read_fd, &byte, 1);
        QCoreApplication::quit();
    });
}

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::quit_on_termination()
{
    if (g_signal_fds[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signal_fds) != 0)
        return;
    new TerminationSignals(QCoreApplication::instance());
    struct sigaction action = {};
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
