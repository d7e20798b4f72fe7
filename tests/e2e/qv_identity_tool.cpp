// Sets up and reads this machine's identity in $HOME the way an installer would, before the
// program runs:
//   qv_identity_tool set-unattended-password [PASSWORD]   (no argument: one line from stdin)
//   qv_identity_tool set-listen-port N | set-device-name NAME
//   qv_identity_tool device-id | fingerprint | listen-port
#include <cstdio>
#include <iostream>
#include <string>

#include <QCoreApplication>
#include <QStringList>

#include "components/crypto_protocol.h"

namespace {

int usage()
{
    std::fprintf(stderr,
        "usage: qv_identity_tool set-unattended-password [PASSWORD] | set-listen-port N |\n"
        "       set-relay-port N | set-web-port N | set-device-name NAME | device-id |\n"
        "       fingerprint | listen-port\n");
    return 2;
}

QString password_argument(const QStringList &args)
{
    if (args.size() > 2)
        return args[2];
    // Read from stdin so the password stays out of the process list.
    std::string line;
    std::getline(std::cin, line);
    return QString::fromStdString(line);
}

void print(const QString &text)
{
    std::printf("%s\n", text.toUtf8().constData());
}

int run(const QStringList &args)
{
    crypto_protocol::DeviceIdentity identity;
    const QString command = args.value(1);
    if (command == QLatin1String("set-unattended-password"))
        identity.set_unattended_password(password_argument(args));
    else if (command == QLatin1String("set-listen-port") && args.size() == 3)
        identity.set_listen_port(args[2].toInt());
    else if (command == QLatin1String("set-relay-port") && args.size() == 3)
        identity.set_relay_port(args[2].toInt());
    else if (command == QLatin1String("set-web-port") && args.size() == 3)
        identity.set_web_port(args[2].toInt());
    else if (command == QLatin1String("set-device-name") && args.size() == 3)
        identity.set_device_name(args[2]);
    else if (command == QLatin1String("device-id"))
        print(identity.device_id());
    else if (command == QLatin1String("fingerprint"))
        print(identity.fingerprint());
    else if (command == QLatin1String("listen-port"))
        print(QString::number(identity.listen_port()));
    else
        return usage();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        return run(app.arguments());
    } catch (const crypto_protocol::SecurityError &e) {
        std::fprintf(stderr, "qv_identity_tool: %s\n", e.what());
        return 1;
    }
}
