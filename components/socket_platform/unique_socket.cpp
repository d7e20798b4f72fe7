#include <utility>

#include "components/socket_platform.h"

namespace socket_platform {

UniqueSocket::UniqueSocket(UniqueSocket &&other) noexcept
    : m_socket(other.release())
{
}

UniqueSocket &UniqueSocket::operator=(UniqueSocket &&other) noexcept
{
    if (this != &other)
        reset(other.release());
    return *this;
}

NativeSocket UniqueSocket::release() noexcept
{
    return std::exchange(m_socket, NO_SOCKET);
}

void UniqueSocket::reset(NativeSocket s) noexcept
{
    close_socket(std::exchange(m_socket, s));
}

} // namespace socket_platform
