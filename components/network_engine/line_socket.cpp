#include "components/network_engine/line_socket.h"

#include <cerrno>
#include <chrono>

#include <QJsonDocument>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "components/crypto_protocol.h"

namespace network_engine {

std::optional<QJsonObject> read_json_line(int fd, int timeout_ms)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    QByteArray line;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, int(left)) != 1)
            return std::nullopt;
        char c = 0;
        const ssize_t n = ::recv(fd, &c, 1, 0);
        if (n <= 0)
            return std::nullopt;
        if (c == '\n')
            break;
        line.append(c);
        if (line.size() > MAX_CONTROL_LINE)
            return std::nullopt;
    }
    const QJsonDocument doc = crypto_protocol::parse_peer_json(line);
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

bool write_json_line(int fd, const QJsonObject &object)
{
    const QByteArray data = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t n =
            ::send(fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return false;
        }
        sent += n;
    }
    return true;
}

namespace {

int listen_exactly(const QString &host, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(port));
    if (::inet_pton(AF_INET, host.toLatin1().constData(), &addr.sin_addr) != 1
        || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
        || ::listen(fd, 32) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int listen_tcp(const QString &host, int port)
{
    const int fd = port > 0 && port <= 65535 ? listen_exactly(host, port) : -1;
    return fd >= 0 ? fd : listen_exactly(host, 0);
}

int local_port(int fd)
{
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    return ntohs(addr.sin_port);
}

int connect_tcp_within(const QString &host, int port, int timeout_ms)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo *list = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (port <= 0 || port > 65535
        || ::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &list) != 0)
        return -1;
    int fd = -1;
    for (const addrinfo *ai = list; ai && fd < 0; ai = ai->ai_next) {
        fd = ::socket(
            ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (fd < 0)
            continue;
        bool ok = ::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0;
        if (!ok && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int err = 0;
            socklen_t len = sizeof err;
            ok = ::poll(&p, 1, timeout_ms) == 1
                && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
        }
        if (!ok) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(list);
    if (fd >= 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

namespace {

QString address_text(int family, const void *address)
{
    char text[INET6_ADDRSTRLEN] = {};
    return ::inet_ntop(family, address, text, sizeof text) ? QString::fromLatin1(text) : QString();
}

} // namespace

QString peer_address_of(int fd)
{
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        return {};
    if (addr.ss_family == AF_INET)
        return address_text(AF_INET, &reinterpret_cast<const sockaddr_in &>(addr).sin_addr);
    if (addr.ss_family == AF_INET6)
        return address_text(AF_INET6, &reinterpret_cast<const sockaddr_in6 &>(addr).sin6_addr);
    return {};
}

QString canonical_address(const QString &text)
{
    if (text.size() >= INET6_ADDRSTRLEN)
        return {};
    const QByteArray latin = text.toLatin1();
    in_addr v4{};
    if (::inet_pton(AF_INET, latin.constData(), &v4) == 1)
        return address_text(AF_INET, &v4);
    in6_addr v6{};
    if (::inet_pton(AF_INET6, latin.constData(), &v6) == 1)
        return address_text(AF_INET6, &v6);
    return {};
}

} // namespace network_engine
