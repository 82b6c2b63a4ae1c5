// The thin socket layer: POSIX sockets behind the library's calls. Every
// call reports failure as -1 (or NULL) with errno set, and retries the calls
// that a signal interrupted.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>

struct Socket {
    int fd;
};

// The index tables of the address family (0 any, 1 IPv4, 2 IPv6) and of the
// socket type with its protocol (0 stream/TCP, 1 datagram/UDP).
constexpr int NET_FAMILY_COUNT = 3;
constexpr int NET_TYPE_COUNT = 2;
extern const int NetFamilyTable[NET_FAMILY_COUNT];
extern const int NetSocketTypeTable[NET_TYPE_COUNT];
extern const int NetProtocolTable[NET_TYPE_COUNT];

Socket* Socket_alloc(void);
void Socket_free(Socket* sock);

Socket* Socket_open(int family, int type, int protocol);
Socket* Socket_openByIndex(int familyIndex, int typeIndex, int protocolIndex);
// Closes the handle (again while interrupted) and frees the record; on any
// other failure keeps the record and returns -1.
int Socket_close(Socket* sock);
// A connect that has to wait reports EINPROGRESS.
int Socket_connect(Socket* sock, const struct sockaddr* addr, socklen_t addrLen);
int Socket_bind(Socket* sock, const struct sockaddr* addr, socklen_t addrLen);
int Socket_listen(Socket* sock, int backlog);
// The address length is written only on success.
Socket* Socket_accept(Socket* sock, struct sockaddr* addr, socklen_t* addrLen);
// Sends never raise SIGPIPE: a closed peer is reported as EPIPE.
ssize_t Socket_send(Socket* sock, const void* data, size_t len, int flags);
ssize_t Socket_sendTo(Socket* sock, const void* data, size_t len, int flags, const struct sockaddr* addr,
                      socklen_t addrLen);
ssize_t Socket_recv(Socket* sock, void* buf, size_t len, int flags);
ssize_t Socket_recvFrom(Socket* sock, void* buf, size_t len, int flags, struct sockaddr* addr, socklen_t* addrLen);
// Reads the pending error (SO_ERROR) into *error.
int Socket_getError(Socket* sock, int* error);

// Option setters: 0, or -1 with errno set after logging the failure (the
// no-delay setter logs nothing).
int Socket_setNonBlocking(Socket* sock);
int Socket_setReuseAddr(Socket* sock);
int Socket_setOobInline(Socket* sock);
int Socket_setKeepAlive(Socket* sock);
int Socket_setNoDelay(Socket* sock);
