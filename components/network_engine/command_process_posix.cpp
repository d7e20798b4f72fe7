#include <csignal>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include "components/network_engine/command_process.h"

namespace network_engine {

CommandProcessResult run_command_process(const QString &command_line, int timeout_ms, int max_bytes)
{
    CommandProcessResult result;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(QDir::homePath());
    // In a session of its own, so a time-out ends the whole pipeline, not only the shell.
    process.start(
        QStringLiteral("setsid"), {QStringLiteral("/bin/sh"), QStringLiteral("-c"), command_line});
    if (!process.waitForStarted(5000)) {
        result.start_error = process.errorString();
        return result;
    }
    result.started = true;
    process.closeWriteChannel();

    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning && clock.elapsed() < timeout_ms) {
        process.waitForReadyRead(int(std::min<qint64>(200, timeout_ms - clock.elapsed())));
        output += process.readAll();
        if (output.size() > max_bytes) {
            result.cut = true;
            break;
        }
    }
    result.timed_out = process.state() != QProcess::NotRunning && !result.cut;
    if (process.state() != QProcess::NotRunning) {
        ::kill(-pid_t(process.processId()), SIGKILL);
        process.kill();
        process.waitForFinished(2000);
    }
    output += process.readAll();
    result.output = QString::fromLocal8Bit(output.left(max_bytes));
    return result;
}

} // namespace network_engine
