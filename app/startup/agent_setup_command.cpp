#include "app/startup/agent_setup_command.h"

#include <cstdio>
#include <cstring>

#include "app/agent/agent_summary.h"
#include "components/crypto_protocol.h"
#include "components/r17_remote_agent.h"

namespace {

void print(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

bool AgentSetupCommand::requested(int argc, char **argv, QString *preset_file)
{
    if (argc != 3 || std::strcmp(argv[1], "--agent-setup") != 0)
        return false;
    *preset_file = QString::fromLocal8Bit(argv[2]);
    return true;
}

int AgentSetupCommand::run(const QString &preset_file)
{
    try {
        crypto_protocol::DeviceIdentity identity;
        QString error;
        if (!r17_remote_agent::place_agent_preset(preset_file, identity.config_dir(), &error)) {
            print(QStringLiteral("HATA: ") + error);
            return 1;
        }
        r17_remote_agent::apply_agent_preset_if_present(identity);
        for (const QString &line : agent_summary::settings_lines(
                 identity, QStringLiteral("bu makinede Quorvel'i açıp bir parola belirleyin.")))
            print(line);
        const auto [ok, msg] = r17_remote_agent::install_local_autostart_service();
        print((ok ? QString() : QStringLiteral("UYARI: ")) + msg);
        for (const QString &line : agent_summary::identity_lines(identity))
            print(line);
        return 0;
    } catch (const crypto_protocol::SecurityError &e) {
        print(QStringLiteral("HATA: ") + e.message());
        return 1;
    }
}
