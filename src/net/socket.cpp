/*
 * Wraps a file handle in a small heap record and forwards to the POSIX calls. Opening and
 * accepting create the record only once the system has given a handle, so a failure leaves nothing
 * to free; a successful Socket_close frees it. Failures return -1 or NULL, and the setters that
 * log save errno around the logging.
 */
#include "net/socket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"

// The type and protocol tables share their index: 0 gives SOCK_STREAM with IPPROTO_TCP, 1 gives
// SOCK_DGRAM with IPPROTO_UDP.
const int NetFamilyTable[NET_FAMILY_COUNT] = {AF_UNSPEC, AF_INET, AF_INET6};
const int NetSocketTypeTable[NET_TYPE_COUNT] = {SOCK_STREAM, SOCK_DGRAM};
const int NetProtocolTable[NET_TYPE_COUNT] = {IPPROTO_TCP, IPPROTO_UDP};

Socket* Socket_alloc(void)
{
    Socket* sock = static_cast<Socket*>(HMalloc(sizeof(Socket)));
    sock->fd = -1;
    return sock;
}

void Socket_free(Socket* sock) { HFree(sock); }

Socket* Socket_open(int family, int type, int protocol)
{
    // SOCK_CLOEXEC keeps the handle out of programs started with exec.
    int fd = socket(family, type | SOCK_CLOEXEC, protocol);
    if (fd < 0)
        return nullptr;
    Socket* sock = Socket_alloc();
    sock->fd = fd;
    return sock;
}

Socket* Socket_openByIndex(int familyIndex, int typeIndex, int protocolIndex)
{
    // Checked before the tables are read; indexes 2, 0, 0 give an IPv6 TCP socket, while a family
    // of 3 fails with EINVAL.
    if (familyIndex < 0 || familyIndex >= NET_FAMILY_COUNT || typeIndex < 0 || typeIndex >= NET_TYPE_COUNT ||
        protocolIndex < 0 || protocolIndex >= NET_TYPE_COUNT) {
        errno = EINVAL;
        return nullptr;
    }
    return Socket_open(NetFamilyTable[familyIndex], NetSocketTypeTable[typeIndex], NetProtocolTable[protocolIndex]);
}

int Socket_close(Socket* sock)
{
    int r;
    do {
        r = close(sock->fd);
    } while (r == -1 && errno == EINTR);
    if (r == -1)
        return -1;
    Socket_free(sock);
    return 0;
}

int Socket_connect(Socket* sock, const struct sockaddr* addr, socklen_t addrLen)
{
    int r;
    do {
        r = connect(sock->fd, addr, addrLen);
    } while (r == -1 && errno == EINTR);
    // The wait is reported under one errno value, so callers test for EINPROGRESS alone.
    if (r == -1 && (errno == EWOULDBLOCK || errno == EAGAIN))
        errno = EINPROGRESS;
    return r;
}

int Socket_bind(Socket* sock, const struct sockaddr* addr, socklen_t addrLen)
{
    return bind(sock->fd, addr, addrLen);
}

int Socket_listen(Socket* sock, int backlog) { return listen(sock->fd, backlog); }

Socket* Socket_accept(Socket* sock, struct sockaddr* addr, socklen_t* addrLen)
{
    // accept4 works on a copy, so a failed call leaves the caller's length alone. On entry the
    // length is the size of the address buffer.
    socklen_t len = addrLen ? *addrLen : 0;
    int fd;
    do {
        // accept4 does not pass on the listener's non-blocking mode, so the new socket blocks
        // until Socket_setNonBlocking is called on it.
        fd = accept4(sock->fd, addr, addrLen ? &len : nullptr, SOCK_CLOEXEC);
    } while (fd == -1 && errno == EINTR);
    if (fd == -1)
        return nullptr;
    if (addrLen)
        *addrLen = len;
    Socket* result = Socket_alloc();
    result->fd = fd;
    return result;
}

ssize_t Socket_send(Socket* sock, const void* data, size_t len, int flags)
{
    return send(sock->fd, data, len, flags | MSG_NOSIGNAL);
}

ssize_t Socket_sendTo(Socket* sock, const void* data, size_t len, int flags, const struct sockaddr* addr,
                      socklen_t addrLen)
{
    return sendto(sock->fd, data, len, flags | MSG_NOSIGNAL, addr, addrLen);
}

ssize_t Socket_recv(Socket* sock, void* buf, size_t len, int flags) { return recv(sock->fd, buf, len, flags); }

ssize_t Socket_recvFrom(Socket* sock, void* buf, size_t len, int flags, struct sockaddr* addr, socklen_t* addrLen)
{
    return recvfrom(sock->fd, buf, len, flags, addr, addrLen);
}

// The result tells only whether the query worked; the socket's own error lands in *error, and
// reading it clears it.
int Socket_getError(Socket* sock, int* error)
{
    socklen_t len = sizeof(*error);
    return getsockopt(sock->fd, SOL_SOCKET, SO_ERROR, error, &len);
}

int Socket_setNonBlocking(Socket* sock)
{
    int flags = fcntl(sock->fd, F_GETFL);
    // Adds the bit to the flags read before, so the other status flags survive.
    if (flags == -1 || fcntl(sock->fd, F_SETFL, flags | O_NONBLOCK) == -1) {
        int e = errno;
        LogMessage(log_Error, "Setting non-block mode on socket failed: %s.", std::strerror(e));
        errno = e;
        return -1;
    }
    return 0;
}

static int SetOneOption(Socket* sock, int level, int option, const char* message)
{
    int one = 1;
    if (setsockopt(sock->fd, level, option, &one, sizeof(one)) == -1) {
        int e = errno;
        if (message)
            LogMessage(log_Error, message, std::strerror(e));
        errno = e;
        return -1;
    }
    return 0;
}

int Socket_setReuseAddr(Socket* sock)
{
    return SetOneOption(sock, SOL_SOCKET, SO_REUSEADDR, "Setting socket reuse failed: %s.");
}

int Socket_setOobInline(Socket* sock)
{
    return SetOneOption(sock, SOL_SOCKET, SO_OOBINLINE, "Setting inline OOB on socket failed: %s");
}

int Socket_setKeepAlive(Socket* sock)
{
    return SetOneOption(sock, SOL_SOCKET, SO_KEEPALIVE, "Setting keep-alive on socket failed: %s");
}

int Socket_setNoDelay(Socket* sock)
{
    int saved = errno;
    int one = 1;
    if (setsockopt(sock->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one)) == -1) {
        // Puts the earlier errno back, so -1 is the only sign of the failure.
        errno = saved;
        return -1;
    }
    return 0;
}
