#include "frame_relay.h"

namespace sp = socket_platform;

namespace {

bool read_all(sp::NativeSocket fd, char *p, size_t n)
{
    while (n > 0) {
        const std::ptrdiff_t r = sp::receive(fd, p, n);
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

bool write_all(sp::NativeSocket fd, const QByteArray &data)
{
    const char *p = data.constData();
    size_t n = size_t(data.size());
    while (n > 0) {
        const std::ptrdiff_t w = sp::send(fd, p, n);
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
    std::optional<sp::SocketPair> a = sp::connected_pair();
    std::optional<sp::SocketPair> b = sp::connected_pair();
    if (!a || !b)
        std::abort();
    m_client_end = a->first.release();
    m_relay_client = a->second.release();
    m_host_end = b->first.release();
    m_relay_host = b->second.release();
    m_c2h = std::thread([this] {
        pump(m_relay_client, m_relay_host, Direction::ClientToHost);
    });
    m_h2c = std::thread([this] {
        pump(m_relay_host, m_relay_client, Direction::HostToClient);
    });
}

FrameRelay::~FrameRelay()
{
    sp::shutdown_both(m_relay_client);
    sp::shutdown_both(m_relay_host);
    m_c2h.join();
    m_h2c.join();
    sp::close_socket(m_relay_client);
    sp::close_socket(m_relay_host);
}

int FrameRelay::frames_seen(Direction d) const
{
    return d == Direction::ClientToHost ? m_seen_c2h.load() : m_seen_h2c.load();
}

void FrameRelay::pump(sp::NativeSocket from, sp::NativeSocket to, Direction d)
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
    sp::shutdown_sending(to);
}
