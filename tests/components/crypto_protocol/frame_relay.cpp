#include "frame_relay.h"

#include <sys/socket.h>
#include <unistd.h>

namespace {

bool read_all(int fd, char *p, size_t n)
{
    while (n > 0) {
        const ssize_t r = ::recv(fd, p, n, 0);
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

bool write_all(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    size_t n = size_t(data.size());
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

} // namespace

FrameRelay::FrameRelay(Mutator mutator)
    : m_mutator(std::move(mutator))
{
    int a[2];
    int b[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, a) != 0
        || ::socketpair(AF_UNIX, SOCK_STREAM, 0, b) != 0)
        std::abort();
    m_client_end = a[0];
    m_relay_client = a[1];
    m_host_end = b[0];
    m_relay_host = b[1];
    m_c2h = std::thread([this] {
        pump(m_relay_client, m_relay_host, Direction::ClientToHost);
    });
    m_h2c = std::thread([this] {
        pump(m_relay_host, m_relay_client, Direction::HostToClient);
    });
}

FrameRelay::~FrameRelay()
{
    ::shutdown(m_relay_client, SHUT_RDWR);
    ::shutdown(m_relay_host, SHUT_RDWR);
    m_c2h.join();
    m_h2c.join();
    ::close(m_relay_client);
    ::close(m_relay_host);
}

int FrameRelay::frames_seen(Direction d) const
{
    return d == Direction::ClientToHost ? m_seen_c2h.load() : m_seen_h2c.load();
}

void FrameRelay::pump(int from, int to, Direction d)
{
    std::atomic<int> &seen = d == Direction::ClientToHost ? m_seen_c2h : m_seen_h2c;
    for (int index = 0;; ++index) {
        QByteArray frame(4, '\0');
        if (!read_all(from, frame.data(), 4))
            break;
        const auto *h = reinterpret_cast<const unsigned char *>(frame.constData());
        const quint32 len =
            (quint32(h[0]) << 24) | (quint32(h[1]) << 16) | (quint32(h[2]) << 8) | h[3];
        if (len > 17u * 1024 * 1024)
            break;
        frame.resize(4 + int(len));
        if (!read_all(from, frame.data() + 4, len))
            break;
        seen = index + 1;
        const RelayAction action = m_mutator ? m_mutator(d, index, frame) : RelayAction{{frame}};
        bool ok = true;
        for (const QByteArray &chunk : action.out)
            ok = ok && write_all(to, chunk);
        if (!ok || action.close_after)
            break;
    }
    ::shutdown(to, SHUT_WR);
}
