// Windows sends console programs a control event on Ctrl+C and Ctrl+Break and when their
// console is closed (services and console programs also when the user logs off or the
// machine shuts down). A program with windows hears of a logoff or shutdown from Qt instead,
// which emits aboutToQuit, where the main window stops its services.
#include <QCoreApplication>

#include <windows.h>

#include "app/startup/termination_signals.h"

namespace {

// The system ends the process about five seconds after a close, logoff or shutdown event.
constexpr DWORD ORDERLY_END_WAIT_MS = 4500;

// Set when the application object goes, that is once the event loop and the services ended.
HANDLE g_ended = nullptr;

BOOL WINAPI on_console_control(DWORD type)
{
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        break;
    default:
        return FALSE;
    }
    // A thread of the system's runs this: posting to the event loop is safe from any thread.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app,
            [] {
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    // After these the process ends as soon as the handler returns: wait for the orderly end.
    if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(g_ended, ORDERLY_END_WAIT_MS);
    return TRUE;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
}

TerminationSignals::~TerminationSignals()
{
    SetConsoleCtrlHandler(on_console_control, FALSE);
    SetEvent(g_ended);
}

void TerminationSignals::quit_on_termination()
{
    if (g_ended)
        return;
    g_ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!g_ended)
        return;
    new TerminationSignals(QCoreApplication::instance());
    SetConsoleCtrlHandler(on_console_control, TRUE);
}
