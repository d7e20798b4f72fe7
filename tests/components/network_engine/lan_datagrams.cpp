#include "tests/components/network_engine/lan_datagrams.h"

#include <random>

#include "tests/support/loopback_sockets.h"

int random_discovery_port()
{
    std::random_device rd;
    return 40000 + int(rd() % 20000);
}

void send_datagram(int port, const QByteArray &data, const char *source)
{
    loopback_sockets::send_datagram_from(source, port, data);
}

QByteArray announcement_of(const QString &id, int port)
{
    return QStringLiteral(
        "{\"kind\":\"quorvel-lan\",\"id\":\"%1\",\"port\":%2,\"name\":\"Muhasebe\"}")
        .arg(id)
        .arg(port)
        .toUtf8();
}
