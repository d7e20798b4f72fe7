// TerminationSignals - a request to end the program from outside (SIGTERM and SIGINT on POSIX;
// Ctrl+C, Ctrl+Break, closing the console, logging off and shutting down on Windows) ends the
// event loop in order instead of killing the process mid-session.
#pragma once

#include <QObject>

class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    /// Installs the handlers; the application quits through its event loop on any of them.
    static void quit_on_termination();
    ~TerminationSignals() override;

private:
    explicit TerminationSignals(QObject *parent);
};
