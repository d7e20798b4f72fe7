// socket_platform - the sockets every other component uses, the same on Linux and Windows:
// owned handles, waits, sends and receives, TCP and UDP endpoints, and a wake-up signal.
// Winsock is started on first use; nothing else needs to know which system is below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

#include <QByteArray>
#include <QString>

struct sockaddr;

namespace socket_platform {

#ifdef _WIN32
using NativeSocket = std::uintptr_t; // Winsock's SOCKET
#else
using NativeSocket = int;
#endif
/// No socket: -1 on Linux, INVALID_SOCKET on Windows.
inline constexpr NativeSocket NO_SOCKET = NativeSocket(-1);

/// Closes a socket; NO_SOCKET is ignored.
void close_socket(NativeSocket s) noexcept;

/// Owns one socket and closes it when it goes.
class UniqueSocket
{
public:
    UniqueSocket() = default;
    explicit UniqueSocket(NativeSocket s)
        : m_socket(s)
    {
    }
    ~UniqueSocket() { reset(); }
    UniqueSocket(UniqueSocket &&other) noexcept;
    UniqueSocket &operator=(UniqueSocket &&other) noexcept;
    UniqueSocket(const UniqueSocket &) = delete;
    UniqueSocket &operator=(const UniqueSocket &) = delete;

    NativeSocket get() const { return m_socket; }
    explicit operator bool() const { return m_socket != NO_SOCKET; }
    /// Gives the socket up without closing it.
    NativeSocket release() noexcept;
    /// Closes the socket held and takes s.
    void reset(NativeSocket s = NO_SOCKET) noexcept;

private:
    NativeSocket m_socket = NO_SOCKET;
};

/// Ends both directions. A thread of this process blocked on s in receive(), send() or
/// poll_sockets() returns at once; s stays open until closed, so its number is not reused.
void shutdown_both(NativeSocket s) noexcept;
/// Ends this side's sending: the peer reads the end of the stream and may still send.
void shutdown_sending(NativeSocket s) noexcept;
/// A second handle of the same socket (shutting either down shuts both), or NO_SOCKET.
NativeSocket duplicate_socket(NativeSocket s);
bool set_non_blocking(NativeSocket s, bool on);
/// Sends small writes at once instead of holding them for the previous acknowledgement.
/// Nothing happens on a socket that is not TCP.
void set_no_delay(NativeSocket s);

/// What the last failed call of this thread ran into.
enum class SocketError { None, Interrupted, WouldBlock, Other };
SocketError last_error();

/// Events of a PollEntry.
enum PollEvent : short { READABLE = 1, WRITABLE = 2, HUNG_UP = 4, FAILED = 8 };
struct PollEntry
{
    NativeSocket socket;
    short events; // READABLE and WRITABLE
    short revents; // filled in: any of the four
};
/// Waits up to timeout_ms (negative: without limit) until one of the entries is ready.
/// Returns how many are, 0 on time-out, negative on failure (see last_error()).
int poll_sockets(PollEntry *entries, std::size_t count, int timeout_ms);

/// Bytes received (>0), 0 when the peer has closed, negative on failure.
std::ptrdiff_t receive(NativeSocket s, void *buf, std::size_t len);
enum class SendMode { Wait, NoWait };
/// Bytes sent, negative on failure; a peer that is gone never raises a signal. NoWait sends
/// only what fits now (WouldBlock when nothing does).
std::ptrdiff_t send(
    NativeSocket s, const void *buf, std::size_t len, SendMode mode = SendMode::Wait);

/// Two connected stream sockets of this process, for wake-ups and in-process links.
struct SocketPair
{
    UniqueSocket first;
    UniqueSocket second;
};
std::optional<SocketPair> connected_pair();

/// A listening IPv4 TCP socket bound to host:port (port 0: a free one); empty on failure.
/// Another program cannot take the same address while it listens.
UniqueSocket listen_tcp4(const QString &host, int port, int backlog);
/// A connection taken from a listening socket, with the peer's numeric address and port.
struct Accepted
{
    UniqueSocket socket;
    QString address;
    int port = 0;
};
/// An empty socket when no connection could be taken.
Accepted accept_connection(NativeSocket listener);
/// A TCP connection to host:port (a name or a numeric address) made within timeout_ms, as a
/// blocking socket; empty on failure.
UniqueSocket connect_tcp(const QString &host, int port, int timeout_ms);
/// The local port a socket is bound to.
int local_port(NativeSocket s);
/// The numeric address of a connected socket's peer ("192.0.2.7", "2001:db8::1"), or empty.
QString peer_address(NativeSocket s);
/// text in canonical numeric form when it is an IPv4 or IPv6 address, otherwise empty.
QString canonical_address(const QString &text);

/// An IPv4 socket address laid out as the system's struct sockaddr_in, for libraries that take
/// a struct sockaddr.
struct Ipv4Address
{
    alignas(8) unsigned char bytes[16];
    const sockaddr *get() const { return reinterpret_cast<const sockaddr *>(bytes); }
};
/// 127.0.0.1 at port.
Ipv4Address loopback_address(int port);
/// The numeric address in a struct sockaddr that a library handed out, or empty unless it is
/// an IPv4 one.
QString ipv4_address_of(const sockaddr *address);

/// A UDP socket bound to every IPv4 address on port, shared with other programs bound the
/// same way and allowed to broadcast; empty on failure.
UniqueSocket open_broadcast_udp(int port);
/// Sends one datagram to an IPv4 address; false when it could not go.
bool send_datagram(NativeSocket s, const QByteArray &data, const QByteArray &ipv4, int port);
struct Datagram
{
    QByteArray data;
    QString from; // the sender's numeric IPv4 address
};
/// The next datagram waiting, without waiting for one; none when nothing is there or it did
/// not fit in capacity bytes.
std::optional<Datagram> receive_datagram(NativeSocket s, int capacity);

/// Wakes a thread waiting in poll_sockets(): poll waitable() for READABLE alongside the
/// sockets the thread serves. wake() may be called from any thread, any number of times.
class WakeSignal
{
public:
    WakeSignal() = default;
    WakeSignal(const WakeSignal &) = delete;
    WakeSignal &operator=(const WakeSignal &) = delete;

    /// Makes the signal; false when the system gives no socket pair.
    bool open();
    void close() noexcept;
    NativeSocket waitable() const { return m_read.get(); }
    void wake() noexcept;
    /// Takes back the wake-ups so far, so that waitable() is quiet again.
    void drain() noexcept;

private:
    std::mutex m_mutex; // a wake() never reaches a socket that close() has let go
    UniqueSocket m_read;
    UniqueSocket m_write;
};

} // namespace socket_platform
