// The agent's place outside Windows: this user's, as the window's.
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "app/agent/agent_place.h"
#include "components/crypto_protocol.h"

AgentPlace AgentPlace::for_this_system()
{
    return {crypto_protocol::default_identity_dir(), QCoreApplication::applicationDirPath()};
}

bool AgentPlace::prepare(QString *error) const
{
    // Private to this user from the start, as the identity keeps it.
    if (!QDir().mkpath(config_dir)
        || !QFile::setPermissions(
            config_dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        *error = QStringLiteral("Ajan klasörü oluşturulamadı: %1")
                     .arg(QDir::toNativeSeparators(config_dir));
        return false;
    }
    return true;
}
