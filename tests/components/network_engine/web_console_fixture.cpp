// A machine for the browser test of the local web console: a real host server on 127.0.0.1
// with its web console, and one live operator session into it. Talks over standard streams:
// prints "READY <port> <device id> <session password> <operator name>", then takes
// "paint RRGGBB" (answers "PAINTED") and "quit"; prints "SESSION_ENDED" when the operator's
// end of the session closes.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include <QTemporaryDir>

#include "components/crypto_protocol.h"
#include "components/network_engine.h"
#include "tests/components/network_engine/x_root_paint.h"

using namespace crypto_protocol;
using namespace network_engine;

namespace {

void say(const std::string &line)
{
    std::cout << line << std::endl;
}

ChannelPtr open_operator_session(DeviceIdentity &client, int host_port, const QString &password)
{
    ConnectRequest r;
    r.identity = &client;
    r.target_input = QStringLiteral("127.0.0.1:%1").arg(host_port);
    r.password = password;
    r.requested_mode = QStringLiteral("view");
    r.trust_callback = [](const QString &, const QString &) {
        return true;
    };
    return connect_to_remote_device(r);
}

// The operator reads everything and answers keep-alives, as a real one does.
void read_until_closed(const ChannelPtr &channel)
{
    try {
        for (;;) {
            const Packet p = channel->recv_packet();
            if (p.type == MSG_PING)
                channel->send_packet(MSG_PONG, p.payload);
        }
    } catch (const std::exception &) {
        say("SESSION_ENDED");
    }
}

void serve_commands()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.rfind("paint ", 0) == 0) {
            const unsigned long rgb = std::stoul(line.substr(6), nullptr, 16);
            say(x_paint_root(rgb) ? "PAINTED" : "NO_DISPLAY");
        } else if (line == "quit") {
            return;
        }
    }
}

} // namespace

int main()
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    const QString password = generate_random_session_password();
    DeviceIdentity host_id(home.filePath(QStringLiteral("host")));
    host_id.set_listen_port(0);
    host_id.set_device_name(QStringLiteral("Test Makinesi"));
    DeviceIdentity client(home.filePath(QStringLiteral("client")));
    client.set_device_name(QStringLiteral("Operatör Ayşe"));
    AuditLogger audit(host_id.config_dir());
    R17HostServer server(host_id, password, audit);
    server.set_bind_host(QStringLiteral("127.0.0.1"));
    const int host_port = server.start();
    R17WebGateway gateway(server, 0, QStringLiteral("127.0.0.1"));
    const int web_port = gateway.start();

    const ChannelPtr channel = open_operator_session(client, host_port, password);
    std::thread reader([channel] {
        read_until_closed(channel);
    });
    say("READY " + std::to_string(web_port) + ' '
        + format_device_id(host_id.device_id()).remove(QLatin1Char(' ')).toStdString() + ' '
        + password.toStdString() + ' ' + client.device_name().toStdString());
    serve_commands();
    channel->close();
    reader.join();
    gateway.stop();
    server.stop();
    return 0;
}
