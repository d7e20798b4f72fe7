// The system's own socket declarations, for the files of this component that use calls with
// the same names on every system (bind, listen, getaddrinfo, inet_pton and the like).
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif
