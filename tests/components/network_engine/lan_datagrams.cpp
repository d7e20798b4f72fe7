#include "tests/components/network_engine/lan_datagrams.h"

#include <random>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

int random_discovery_port()
{
    std::random_device rd;
    return 40000 + int(rd() % 20000);
}

void send_datagram(int port, const QByteArray &data, const char *source)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(port));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    ::sendto(
        fd, data.constData(), size_t(data.size()), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    ::close(fd);
}

QByteArray announcement_of(const QString &id, int port)
{
    return QStringLiteral(
        "{\"kind\":\"quorvel-lan\",\"id\":\"%1\",\"port\":%2,\"name\":\"Muhasebe\"}")
        .arg(id)
        .arg(port)
        .toUtf8();
}
