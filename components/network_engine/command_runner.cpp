#include "components/network_engine/command_runner.h"

#include <csignal>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

namespace network_engine {

QString CommandRunner::run(const QString &command_line, int timeout_ms)
{
    // Running the operator's line in the shell is the feature itself; the host admits it only
    // when remote commands are allowed.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(QDir::homePath());
#ifdef Q_OS_WIN
    process.start(QStringLiteral("cmd.exe"), {QStringLiteral("/C"), command_line});
#else
    // In a session of its own, so a time-out ends the whole pipeline, not only the shell.
    process.start(
        QStringLiteral("setsid"), {QStringLiteral("/bin/sh"), QStringLiteral("-c"), command_line});
#endif
    if (!process.waitForStarted(5000))
        return QStringLiteral("Komut başlatılamadı: ") + process.errorString();
    process.closeWriteChannel();

    QByteArray output;
    bool cut = false;
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning && clock.elapsed() < timeout_ms) {
        process.waitForReadyRead(int(std::min<qint64>(200, timeout_ms - clock.elapsed())));
        output += process.readAll();
        if (output.size() > MAX_OUTPUT_BYTES) {
            cut = true;
            break;
        }
    }
    const bool timed_out = process.state() != QProcess::NotRunning && !cut;
    if (process.state() != QProcess::NotRunning) {
#ifndef Q_OS_WIN
        ::kill(-pid_t(process.processId()), SIGKILL);
#endif
        process.kill();
        process.waitForFinished(2000);
    }
    output += process.readAll();
    QString text = QString::fromLocal8Bit(output.left(MAX_OUTPUT_BYTES));
    if (cut)
        text += QStringLiteral("\n[Çıktı %1 KB sınırında kesildi.]").arg(MAX_OUTPUT_BYTES / 1024);
    if (timed_out)
        text += QStringLiteral("\n[Komut %1 saniye içinde bitmedi ve durduruldu.]")
                    .arg(timeout_ms / 1000);
    return text;
}

} // namespace network_engine
