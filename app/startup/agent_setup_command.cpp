#include "app/startup/agent_setup_command.h"

#include <cstdio>
#include <cstring>

#include "components/crypto_protocol.h"
#include "components/r17_remote_agent.h"

namespace {

void print(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString key_lock_line(const crypto_protocol::DeviceIdentity &identity)
{
    if (!identity.restrict_to_controller_key())
        return QStringLiteral("Anahtar kilidi: kapalı (parolayı bilen bağlanabilir)");
    const QString controller =
        crypto_protocol::device_id_for_public_key(identity.controller_key_b64());
    return QStringLiteral("Anahtar kilidi: AKTİF — yalnız yönetici cihaz %1 bağlanabilir")
        .arg(controller.isEmpty() ? QStringLiteral("(geçersiz anahtar: hiçbiri)")
                                  : crypto_protocol::format_device_id(controller));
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
        print(QStringLiteral("Kurum / Grup: ") + identity.organization());
        print(key_lock_line(identity));
        if (!identity.unattended_enabled())
            print(QStringLiteral("Gözetimsiz erişim parolası yok: bu makinede Quorvel'i açıp "
                                 "bir parola belirleyin."));
        const auto [ok, msg] = r17_remote_agent::install_local_autostart_service();
        print((ok ? QString() : QStringLiteral("UYARI: ")) + msg);
        print(
            QStringLiteral("Cihaz ID: ") + crypto_protocol::format_device_id(identity.device_id()));
        print(QStringLiteral("Parmak izi: ") + identity.fingerprint());
        return 0;
    } catch (const crypto_protocol::SecurityError &e) {
        print(QStringLiteral("HATA: ") + e.message());
        return 1;
    }
}
