// TCP and UDP endpoints from the calls every system names alike; what differs lives in the
// socket_calls_*.cpp files.
#include <cstring>

#include "components/socket_platform/socket_calls.h"

namespace socket_platform {

namespace {

QString address_text(int family, const void *address)
{
    char text[INET6_ADDRSTRLEN] = {};
    return ::inet_ntop(family, address, text, sizeof text) ? QString::fromLatin1(text) : QString();
}

QString address_of(const sockaddr_storage &addr)
{
    if (addr.ss_family == AF_INET)
        return address_text(AF_INET, &reinterpret_cast<const sockaddr_in &>(addr).sin_addr);
    if (addr.ss_family == AF_INET6)
        return address_text(AF_INET6, &reinterpret_cast<const sockaddr_in6 &>(addr).sin6_addr);
    return {};
}

int port_of(const sockaddr_storage &addr)
{
    if (addr.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(addr).sin_port);
    if (addr.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(addr).sin6_port);
    return 0;
}

} // namespace

UniqueSocket listen_tcp4(const QString &host, int port, int backlog)
{
    UniqueSocket s(open_socket(AF_INET, SOCK_STREAM, 0));
    if (!s)
        return {};
    claim_listen_address(s.get());
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(port));
    if (::inet_pton(AF_INET, host.toLatin1().constData(), &addr.sin_addr) != 1
        || ::bind(s.get(), reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0
        || ::listen(s.get(), backlog) != 0)
        return {};
    return s;
}

Accepted accept_connection(NativeSocket listener)
{
    sockaddr_storage from{};
    Accepted accepted;
    accepted.socket.reset(accept_from(listener, from));
    if (accepted.socket) {
        accepted.address = address_of(from);
        accepted.port = port_of(from);
    }
    return accepted;
}

UniqueSocket connect_tcp(const QString &host, int port, int timeout_ms)
{
    if (port <= 0 || port > 65535 || !start_up())
        return {};
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo *list = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &list) != 0)
        return {};
    UniqueSocket s;
    for (const addrinfo *ai = list; ai && !s; ai = ai->ai_next) {
        s.reset(open_socket(ai->ai_family, ai->ai_socktype, ai->ai_protocol));
        if (s && !connect_within(s.get(), ai->ai_addr, socklen_t(ai->ai_addrlen), timeout_ms))
            s.reset();
    }
    ::freeaddrinfo(list);
    return s;
}

int local_port(NativeSocket s)
{
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    return ::getsockname(s, reinterpret_cast<sockaddr *>(&addr), &len) == 0 ? port_of(addr) : 0;
}

QString peer_address(NativeSocket s)
{
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(s, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        return {};
    return address_of(addr);
}

QString canonical_address(const QString &text)
{
    if (text.size() >= INET6_ADDRSTRLEN || !start_up())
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

Ipv4Address loopback_address(int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    static_assert(sizeof addr == sizeof(Ipv4Address::bytes));
    Ipv4Address out;
    std::memcpy(out.bytes, &addr, sizeof addr);
    return out;
}

QString ipv4_address_of(const sockaddr *address)
{
    if (!address || address->sa_family != AF_INET || !start_up())
        return {};
    sockaddr_in in{};
    std::memcpy(&in, address, sizeof in);
    return address_text(AF_INET, &in.sin_addr);
}

UniqueSocket open_broadcast_udp(int port)
{
    UniqueSocket s(open_socket(AF_INET, SOCK_DGRAM, 0));
    const int on = 1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(port));
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool ok = s && share_datagram_port(s.get())
        && ::setsockopt(
               s.get(), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char *>(&on), sizeof on)
            == 0
        && ::bind(s.get(), reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0
        && prepare_datagram_socket(s.get());
    return ok ? std::move(s) : UniqueSocket();
}

bool send_datagram(NativeSocket s, const QByteArray &data, const QByteArray &ipv4, int port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(port));
    if (::inet_pton(AF_INET, ipv4.constData(), &to.sin_addr) != 1)
        return false;
    return ::sendto(s, data.constData(), data.size(), 0, reinterpret_cast<const sockaddr *>(&to),
               sizeof to)
        == data.size();
}

std::optional<Datagram> receive_datagram(NativeSocket s, int capacity)
{
    QByteArray buf(capacity, Qt::Uninitialized);
    sockaddr_in from{};
    socklen_t from_len = sizeof from;
    const auto n = ::recvfrom(
        s, buf.data(), capacity, RECEIVE_NOW_FLAGS, reinterpret_cast<sockaddr *>(&from), &from_len);
    if (n <= 0 || n >= capacity)
        return std::nullopt;
    buf.truncate(int(n));
    return Datagram{buf, address_text(AF_INET, &from.sin_addr)};
}

} // namespace socket_platform
