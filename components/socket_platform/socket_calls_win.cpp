// Sockets on Windows: Winsock 2, started once per process; handles are never inherited by
// child processes (the equivalent of close-on-exec).
#include <algorithm>
#include <chrono>
#include <climits>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include <mswsock.h>
#include <windows.h>

#include "components/socket_platform/socket_calls.h"

namespace socket_platform {

namespace {

constexpr DWORD NOT_INHERITED = WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT;
// Winsock has no flag for a send that must not wait: such a send goes only once the socket
// reports room, and in pieces this size, which Winsock takes at once where it might hold a
// whole large buffer until it is sent.
constexpr std::size_t NO_WAIT_PIECE = 64 * 1024;
// Longest single wait inside poll_sockets(), so that a local shutdown is seen this soon.
constexpr int POLL_SLICE_MS = 100;

// Windows tells neither a thread blocked in recv() nor one waiting in WSAPoll() that this
// process has shut the socket down, as Linux does. shutdown_both() therefore notes the socket
// with its duplicates and cancels their pending I/O, and poll_sockets() waits in slices and
// reports a noted socket as hung up. Only sockets shut down or duplicated are listed, until
// they are closed. A socket of a library (duplicated to be shut down from here) is closed by
// the library, so its entry may outlive it: a socket made here later under the same number
// drops that entry first.
struct Handles
{
    bool shut = false;
    std::vector<SOCKET> members;
};

std::mutex g_handles_mutex;
std::map<SOCKET, std::shared_ptr<Handles>> g_handles;

std::shared_ptr<Handles> &handles_of(SOCKET s)
{
    std::shared_ptr<Handles> &h = g_handles[s];
    if (!h)
        h = std::make_shared<Handles>(Handles{false, {s}});
    return h;
}

void forget(SOCKET s)
{
    const auto it = g_handles.find(s);
    if (it == g_handles.end())
        return;
    std::vector<SOCKET> &members = it->second->members;
    members.erase(std::remove(members.begin(), members.end(), s), members.end());
    g_handles.erase(it);
}

// A socket just made under number s: nothing noted under that number is about it.
SOCKET fresh(SOCKET s)
{
    if (s != INVALID_SOCKET) {
        std::lock_guard<std::mutex> lock(g_handles_mutex);
        forget(s);
    }
    return s;
}

bool shut_here(SOCKET s)
{
    std::lock_guard<std::mutex> lock(g_handles_mutex);
    const auto it = g_handles.find(s);
    return it != g_handles.end() && it->second->shut;
}

// How many entries were shut down here; those report hung up, as Linux reports them.
int report_shut(PollEntry *entries, std::size_t count)
{
    int shut = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (shut_here(entries[i].socket)) {
            entries[i].revents = short(entries[i].events | HUNG_UP);
            ++shut;
        } else {
            entries[i].revents = 0;
        }
    }
    return shut;
}

void translate_revents(const WSAPOLLFD *fds, PollEntry *entries, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const short r = fds[i].revents;
        entries[i].revents =
            short(((r & POLLRDNORM) ? READABLE : 0) | ((r & POLLWRNORM) ? WRITABLE : 0)
                | ((r & POLLHUP) ? HUNG_UP : 0) | ((r & (POLLERR | POLLNVAL)) ? FAILED : 0));
    }
}

int capped(std::size_t len, std::size_t cap = INT_MAX)
{
    return int(std::min(len, cap));
}

} // namespace

bool start_up()
{
    // Never cleaned up: sockets may be in use until the process ends, which releases Winsock.
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

NativeSocket open_socket(int family, int type, int protocol)
{
    if (!start_up())
        return NO_SOCKET;
    const SOCKET s = fresh(::WSASocketW(family, type, protocol, nullptr, 0, NOT_INHERITED));
    return s == INVALID_SOCKET ? NO_SOCKET : s;
}

void close_socket(NativeSocket s) noexcept
{
    if (s == NO_SOCKET)
        return;
    {
        std::lock_guard<std::mutex> lock(g_handles_mutex);
        forget(s);
    }
    ::closesocket(s);
}

void shutdown_both(NativeSocket s) noexcept
{
    if (s == NO_SOCKET)
        return;
    std::vector<SOCKET> members;
    {
        std::lock_guard<std::mutex> lock(g_handles_mutex);
        const std::shared_ptr<Handles> &h = handles_of(s);
        h->shut = true;
        members = h->members;
    }
    ::shutdown(s, SD_BOTH);
    // A blocked recv() or send() on any handle of the socket returns now.
    for (const SOCKET m : members)
        ::CancelIoEx(reinterpret_cast<HANDLE>(m), nullptr);
}

void shutdown_sending(NativeSocket s) noexcept
{
    if (s != NO_SOCKET)
        ::shutdown(s, SD_SEND);
}

NativeSocket duplicate_socket(NativeSocket s)
{
    WSAPROTOCOL_INFOW info{};
    if (::WSADuplicateSocketW(s, ::GetCurrentProcessId(), &info) != 0)
        return NO_SOCKET;
    const SOCKET copy = ::WSASocketW(
        FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0, NOT_INHERITED);
    if (copy == INVALID_SOCKET)
        return NO_SOCKET;
    std::lock_guard<std::mutex> lock(g_handles_mutex);
    forget(copy);
    const std::shared_ptr<Handles> h = handles_of(s);
    h->members.push_back(copy);
    g_handles[copy] = h;
    return copy;
}

bool set_non_blocking(NativeSocket s, bool on)
{
    u_long mode = on ? 1 : 0;
    return ::ioctlsocket(s, FIONBIO, &mode) == 0;
}

void set_no_delay(NativeSocket s)
{
    const BOOL one = TRUE;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char *>(&one), sizeof one);
}

SocketError last_error()
{
    switch (::WSAGetLastError()) {
    case 0:
        return SocketError::None;
    case WSAEINTR:
        return SocketError::Interrupted;
    case WSAEWOULDBLOCK:
        return SocketError::WouldBlock;
    default:
        return SocketError::Other;
    }
}

int poll_sockets(PollEntry *entries, std::size_t count, int timeout_ms)
{
    WSAPOLLFD few[4];
    std::vector<WSAPOLLFD> many;
    WSAPOLLFD *fds = few;
    if (count > std::size(few)) {
        many.resize(count);
        fds = many.data();
    }
    for (std::size_t i = 0; i < count; ++i) {
        fds[i].fd = entries[i].socket;
        fds[i].events = short(((entries[i].events & READABLE) ? POLLRDNORM : 0)
            | ((entries[i].events & WRITABLE) ? POLLWRNORM : 0));
        fds[i].revents = 0;
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
    for (;;) {
        if (const int shut = report_shut(entries, count))
            return shut;
        int slice = POLL_SLICE_MS;
        if (timeout_ms >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            slice = int(std::clamp<long long>(left.count(), 0, POLL_SLICE_MS));
        }
        const int ready = ::WSAPoll(fds, ULONG(count), slice);
        if (ready != 0) {
            translate_revents(fds, entries, count);
            return ready;
        }
        if (timeout_ms >= 0 && Clock::now() >= deadline)
            return 0;
    }
}

std::ptrdiff_t receive(NativeSocket s, void *buf, std::size_t len)
{
    return ::recv(s, static_cast<char *>(buf), capped(len), 0);
}

std::ptrdiff_t send(NativeSocket s, const void *buf, std::size_t len, SendMode mode)
{
    if (mode == SendMode::Wait)
        return ::send(s, static_cast<const char *>(buf), capped(len), 0);
    WSAPOLLFD room{s, POLLWRNORM, 0};
    const int ready = ::WSAPoll(&room, 1, 0);
    if (ready < 0)
        return -1;
    if (ready == 0 || !(room.revents & (POLLWRNORM | POLLHUP | POLLERR))) {
        ::WSASetLastError(WSAEWOULDBLOCK);
        return -1;
    }
    return ::send(s, static_cast<const char *>(buf), capped(len, NO_WAIT_PIECE), 0);
}

std::optional<SocketPair> connected_pair()
{
    // Windows has no socketpair(): two ends of a loopback TCP connection instead.
    UniqueSocket listener(open_socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!listener)
        return std::nullopt;
    claim_listen_address(listener.get());
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof addr;
    if (::bind(listener.get(), reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0
        || ::listen(listener.get(), 1) != 0
        || ::getsockname(listener.get(), reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        return std::nullopt;
    UniqueSocket client(open_socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in own{};
    len = sizeof own;
    if (!client
        || ::connect(client.get(), reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0
        || ::getsockname(client.get(), reinterpret_cast<sockaddr *>(&own), &len) != 0)
        return std::nullopt;
    // Any local program may connect to the listener while it is open. Only the connection
    // from our own client socket is taken; it is queued already, so this ends.
    for (;;) {
        sockaddr_storage from{};
        UniqueSocket server(accept_from(listener.get(), from));
        if (!server)
            return std::nullopt;
        const auto &peer = reinterpret_cast<const sockaddr_in &>(from);
        if (from.ss_family == AF_INET && peer.sin_port == own.sin_port
            && peer.sin_addr.s_addr == own.sin_addr.s_addr)
            return SocketPair{std::move(client), std::move(server)};
    }
}

void claim_listen_address(NativeSocket s)
{
    // Windows' SO_REUSEADDR would let another program bind the same address and take our
    // connections; exclusive use forbids that.
    const BOOL on = TRUE;
    ::setsockopt(
        s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char *>(&on), sizeof on);
}

bool share_datagram_port(NativeSocket s)
{
    const BOOL on = TRUE;
    return ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char *>(&on), sizeof on)
        == 0;
}

const int RECEIVE_NOW_FLAGS = 0; // recvfrom has no such flag: the socket does not wait

bool prepare_datagram_socket(NativeSocket s)
{
    // A datagram to a port nobody listens on would otherwise fail the next receive with a
    // connection reset; announcements never expect an answer, so that report is noise.
    BOOL report = FALSE;
    DWORD returned = 0;
    ::WSAIoctl(
        s, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr);
    return set_non_blocking(s, true);
}

bool connect_within(NativeSocket s, const sockaddr *addr, socklen_t len, int timeout_ms)
{
    if (!set_non_blocking(s, true))
        return false;
    bool ok = ::connect(s, addr, len) == 0;
    if (!ok && ::WSAGetLastError() == WSAEWOULDBLOCK) {
        // select() rather than WSAPoll(): WSAPoll of older Windows 10 builds never reports a
        // refused connection, which would then cost the whole time-out.
        fd_set writable;
        fd_set failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s, &writable);
        FD_SET(s, &failed);
        timeval wait{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
        int err = 0;
        int err_len = sizeof err;
        ok = ::select(0, nullptr, &writable, &failed, &wait) > 0 && FD_ISSET(s, &writable)
            && ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&err), &err_len) == 0
            && err == 0;
    }
    return ok && set_non_blocking(s, false);
}

NativeSocket accept_from(NativeSocket listener, sockaddr_storage &from)
{
    int len = sizeof from;
    const SOCKET s = fresh(::accept(listener, reinterpret_cast<sockaddr *>(&from), &len));
    if (s == INVALID_SOCKET)
        return NO_SOCKET;
    ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    return s;
}

} // namespace socket_platform
