#include "components/network_engine/command_runner.h"

#include "components/network_engine/command_process.h"

namespace network_engine {

QString CommandRunner::run(const QString &command_line, int timeout_ms)
{
    // Running the operator's line in the shell is the feature itself; the host admits it only
    // when remote commands are allowed.
    const CommandProcessResult r = run_command_process(command_line, timeout_ms, MAX_OUTPUT_BYTES);
    if (!r.started)
        return QStringLiteral("Komut başlatılamadı: ") + r.start_error;
    QString text = r.output;
    if (r.cut)
        text += QStringLiteral("\n[Çıktı %1 KB sınırında kesildi.]").arg(MAX_OUTPUT_BYTES / 1024);
    if (r.timed_out)
        text += QStringLiteral("\n[Komut %1 saniye içinde bitmedi ve durduruldu.]")
                    .arg(timeout_ms / 1000);
    return text;
}

} // namespace network_engine
