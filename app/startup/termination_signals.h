// TerminationSignals - SIGTERM and SIGINT end the event loop in order instead of killing the
// process mid-session.
#pragma once

#include <QObject>

class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    /// Installs the handlers; the application quits through its event loop on either signal.
    static void quit_on_termination();

private:
    explicit TerminationSignals(int read_fd, QObject *parent);
};
