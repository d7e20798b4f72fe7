// The calls each system does its own way, under the portable endpoint code: one
// implementation in socket_calls_posix.cpp, one in socket_calls_win.cpp.
#pragma once

#include "components/socket_platform.h"
#include "components/socket_platform/system_sockets.h"

namespace socket_platform {

/// Makes sockets usable in this process, once; false when the system refuses.
bool start_up();
/// A new socket that child processes do not inherit, or NO_SOCKET.
NativeSocket open_socket(int family, int type, int protocol);
/// Keeps a TCP address to the socket about to listen on it: a restarted server binds again at
/// once, and no other program may bind the same address meanwhile.
void claim_listen_address(NativeSocket s);
/// Lets other programs bind the same UDP port; false when the system refuses.
bool share_datagram_port(NativeSocket s);
/// Readies a bound UDP socket for receive_datagram(); false when the system refuses.
bool prepare_datagram_socket(NativeSocket s);
/// The recvfrom() flags of a receive that must not wait.
extern const int RECEIVE_NOW_FLAGS;
/// Connects s to addr within timeout_ms and leaves it blocking; false on failure.
bool connect_within(NativeSocket s, const sockaddr *addr, socklen_t len, int timeout_ms);
/// The next connection on a listening socket, not inherited by child processes, with its
/// peer's address in from; NO_SOCKET on failure.
NativeSocket accept_from(NativeSocket listener, sockaddr_storage &from);

} // namespace socket_platform
