#include "tests/support/loopback_sockets.h"

#include "components/socket_platform/socket_calls.h"

namespace loopback_sockets {

namespace {

sockaddr_in ipv4(const char *address, int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<unsigned short>(port));
    ::inet_pton(AF_INET, address, &a.sin_addr);
    return a;
}

UniqueSocket bound_to(int type, const char *source)
{
    if (!socket_platform::start_up())
        return {};
    UniqueSocket s(socket_platform::open_socket(AF_INET, type, 0));
    const sockaddr_in local = ipv4(source, 0);
    if (!s || ::bind(s.get(), reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0)
        return {};
    return s;
}

} // namespace

UniqueSocket connect_from(const char *source, int port)
{
    UniqueSocket s = bound_to(SOCK_STREAM, source);
    const sockaddr_in to = ipv4("127.0.0.1", port);
    if (!s || ::connect(s.get(), reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0)
        return {};
    return s;
}

bool send_datagram_from(const char *source, int port, const QByteArray &data)
{
    const UniqueSocket s = bound_to(SOCK_DGRAM, source);
    const sockaddr_in to = ipv4("127.0.0.1", port);
    return s
        && ::sendto(s.get(), data.constData(), static_cast<int>(data.size()), 0,
               reinterpret_cast<const sockaddr *>(&to), sizeof to)
        == data.size();
}

UniqueSocket refusing_port(int *port)
{
    UniqueSocket s = bound_to(SOCK_STREAM, "127.0.0.1");
    *port = s ? socket_platform::local_port(s.get()) : 0;
    return s;
}

UniqueSocket begin_connect(int port)
{
    if (!socket_platform::start_up())
        return {};
    UniqueSocket s(socket_platform::open_socket(AF_INET, SOCK_STREAM, 0));
    const sockaddr_in to = ipv4("127.0.0.1", port);
    if (!s || !socket_platform::set_non_blocking(s.get(), true))
        return {};
    // Under way or refused: either is what the caller asked for.
    ::connect(s.get(), reinterpret_cast<const sockaddr *>(&to), sizeof to);
    return s;
}

} // namespace loopback_sockets
