// Ctrl+C on the program's console ends the event loop in order, as SIGTERM does on Linux.
#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>
#include <windows.h>

#include "app/startup/termination_signals.h"

TEST(TerminationSignalsWin, ConsoleInterruptQuitsTheEventLoop)
{
    // A console of the test's own, so that the event reaches no other program; Ctrl+C may
    // have been switched off for this process by the one that started it.
    FreeConsole();
    if (!AllocConsole())
        GTEST_SKIP() << "no console can be made here";
    SetConsoleCtrlHandler(nullptr, FALSE);
    int argc = 1;
    char name[] = "termination_signals_win_test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    TerminationSignals::quit_on_termination();
    bool ended_by_bound = false;
    QTimer::singleShot(0, [] {
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    });
    // Only a bound for a broken handler, never a measure of how fast it is.
    QTimer::singleShot(60000, [&] {
        ended_by_bound = true;
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(app.exec(), 0);
    EXPECT_FALSE(ended_by_bound);
}
