/*
 * Resolves a local address and listens on each result that can be opened. Resolved creates one
 * listening descriptor per address through ListenOn, and Accept then runs whenever one of them
 * becomes readable, handing each new connection to the accepted callback. A single address or
 * connection that fails is skipped; the error callback hears of a failed lookup or of a list that
 * gave no listener at all. Callbacks run with an extra reference held, so they may close the
 * state.
 */
#include "net/listen_state.h"

#include <cerrno>
#include <cstring>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "net/net_descriptor.h"
#include "net/socket.h"

static unsigned AddressWord(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

void* ListenState_getExtra(ListenState* ls) { return ls->extra; }
void ListenState_setExtra(ListenState* ls, void* extra) { ls->extra = extra; }

void ListenState_incRef(ListenState* ls)
{
    ls->refCount++;
    LogMessage(log_Debug, "ListenState %08x: ref++ (%d)", AddressWord(ls), ls->refCount);
}

// Frees only the listener array, not the descriptors in it; ListenState_close has to close those
// beforehand. True means the state is gone.
bool ListenState_decRef(ListenState* ls)
{
    ls->refCount--;
    LogMessage(log_Debug, "ListenState %08x: ref-- (%d)", AddressWord(ls), ls->refCount);
    if (ls->refCount > 0)
        return false;
    HFree(ls->listeners);
    HFree(ls);
    return true;
}

static void ReportError(ListenState* ls, int32_t stage, int32_t code, int32_t gaiError)
{
    NetErrorInfo info{stage, code, gaiError};
    ListenState_incRef(ls);
    ls->errorCallback(ls, &info);
    ListenState_decRef(ls);
}

static void Accept(NetDescriptor* listening)
{
    ListenState* ls = static_cast<ListenState*>(NetDescriptor_getExtra(listening));
    // Raw bytes with room for an IPv4 or IPv6 address; addrLen returns the part actually used.
    unsigned char addr[128];
    socklen_t addrLen = sizeof(addr);
    Socket* sock = Socket_accept(NetDescriptor_getSocket(listening), reinterpret_cast<struct sockaddr*>(addr), &addrLen);
    if (!sock) {
        int e = errno;
        // The peer left before it was accepted, or nothing is waiting any more. Both are ordinary,
        // so nothing is logged.
        if (e == ECONNABORTED || e == EWOULDBLOCK || e == EAGAIN)
            return;
        // Resource shortages and the network errors that Linux passes on
        // from the pending connection (EPROTO, ENETDOWN, EPERM, ...) concern
        // that connection only: the listener goes on.
        LogMessage(log_Warning, "accept() reported '%s'", std::strerror(e));
        return;
    }
    Socket_setReuseAddr(sock);
    // A failure from here on costs only this connection; the listening socket stays open.
    if (Socket_setNonBlocking(sock) == -1) {
        LogMessage(log_Error, "Could not make socket non-blocking: %s.", std::strerror(errno));
        Socket_close(sock);
        return;
    }
    Socket_setOobInline(sock);
    Socket_setKeepAlive(sock);
    // The new descriptor carries no extra pointer and is not entered in listeners, so
    // ListenState_close does not close it.
    NetDescriptor* nd = NetDescriptor_new(sock, nullptr);
    if (!nd) {
        LogMessage(log_Error, "NetDescriptor_new() failed: %s.", std::strerror(errno));
        Socket_close(sock);
        return;
    }
    ListenState_incRef(ls);
    ls->acceptedCallback(ls, listening, nd, reinterpret_cast<struct sockaddr*>(addr), addrLen);
    ListenState_decRef(ls);
}

// One listening socket for one address, or NULL with errno set.
static NetDescriptor* ListenOn(ListenState* ls, const struct addrinfo* ai)
{
    Socket* sock = Socket_open(ai->ai_family, ai->ai_socktype, ai->ai_protocol);
    if (!sock) {
        int e = errno;
        LogMessage(log_Error, "socket() failed: %s.", std::strerror(e));
        // Logging may change errno, which Resolved reads after a null result.
        errno = e;
        return nullptr;
    }
    int e = 0;
    // The first step that fails stores its error in e and drops to the shared close below; only
    // full success returns from inside the chain.
    if (Socket_setReuseAddr(sock) == -1 || Socket_setNonBlocking(sock) == -1) {
        e = errno;
    } else if (Socket_bind(sock, ai->ai_addr, ai->ai_addrlen) == -1) {
        e = errno;
        // An address in use is left for Resolved to judge, because an earlier listener may already
        // cover the same port.
        if (e != EADDRINUSE)
            LogMessage(log_Error, "bind() failed: %s.", std::strerror(e));
    } else if (Socket_listen(sock, static_cast<int>(ls->settings.backlog)) == -1) {
        e = errno;
        LogMessage(log_Error, "listen() failed: %s.", std::strerror(e));
    } else {
        NetDescriptor* nd = NetDescriptor_new(sock, ls);
        if (nd) {
            NetDescriptor_setReadCallback(nd, Accept);
            return nd;
        }
        e = errno;
        LogMessage(log_Error, "NetDescriptor_new() failed: %s.", std::strerror(e));
    }
    Socket_close(sock);
    // Restored after the close, which may set errno itself.
    errno = e;
    return nullptr;
}

static void Resolved(ResolveState* rs, struct addrinfo* list)
{
    ListenState* ls = static_cast<ListenState*>(ResolveState_getExtra(rs));
    ResolveState_close(ls->resolve);
    ls->resolve = nullptr;
    ls->state = 2;
    uint32_t n = 0;
    for (struct addrinfo* ai = list; ai; ai = ai->ai_next)
        n++;
    // Has room for every address, though listenerCount counts only the sockets that opened.
    ls->listeners = static_cast<NetDescriptor**>(HMalloc(sizeof(NetDescriptor*) * (n ? n : 1)));
    ls->listenerCount = 0;
    for (struct addrinfo* ai = list; ai; ai = ai->ai_next) {
        NetDescriptor* nd = ListenOn(ls, ai);
        if (nd) {
            ls->listeners[ls->listenerCount++] = nd;
            continue;
        }
        int e = errno;
        // With two addresses where the first opens and the second is in use, the count is 1 and
        // nothing is logged. If the first one is in use, the message appears.
        if (e == EADDRINUSE && ls->listenerCount == 0)
            LogMessage(log_Error, "Error while preparing a network socket for incoming connections: %s",
                       std::strerror(e));
    }
    // Can go at once, as no listener keeps a pointer into the list.
    if (list)
        freeaddrinfo(list);
    // One opened socket is enough for success. The separate causes are not passed on, only a
    // general EIO.
    if (ls->listenerCount == 0)
        ReportError(ls, 2, EIO, 0);
}

static void ResolveFailed(ResolveState* rs, const ResolveErrorInfo* info)
{
    ListenState* ls = static_cast<ListenState*>(ResolveState_getExtra(rs));
    // The lookup object is left in place here; ListenState_close closes it.
    ReportError(ls, 1, info->errorCode, info->gaiError);
}

ListenState* ListenState_new(const char* host, const char* service, int typeIndex, const ListenSettings* settings,
                             AcceptedCallback accepted, ListenErrorCallback error, void* extra)
{
    ListenState* ls = static_cast<ListenState*>(HCalloc(sizeof(ListenState)));
    // Given back by ListenState_close.
    ls->refCount = 1;
    ls->state = 1;
    ls->settings = *settings;
    ls->acceptedCallback = accepted;
    ls->errorCallback = error;
    ls->extra = extra;
    LogMessage(log_Debug, "ListenState %08x: ref=1 (%d)", AddressWord(ls), ls->refCount);
    struct addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    // Indexes outside the tables fall back to entry 0.
    uint32_t family = settings->familyIndex < NET_FAMILY_COUNT ? settings->familyIndex : 0;
    int type = typeIndex >= 0 && typeIndex < NET_TYPE_COUNT ? typeIndex : 0;
    hints.ai_flags = AI_PASSIVE;
    hints.ai_family = NetFamilyTable[family];
    hints.ai_socktype = NetSocketTypeTable[type];
    hints.ai_protocol = NetProtocolTable[type];
    // An empty host is passed as null, which together with AI_PASSIVE asks for the wildcard
    // address, so the sockets accept on all local interfaces.
    ls->resolve = ResolveState_new(host && host[0] ? host : nullptr, service, &hints, Resolved, ResolveFailed, ls);
    return ls;
}

void ListenState_close(ListenState* ls)
{
    if (ls->resolve) {
        ResolveState_close(ls->resolve);
        ls->resolve = nullptr;
    }
    while (ls->listenerCount > 0) {
        // The count goes down before the close, so listeners up to the count are always open ones.
        NetDescriptor* nd = ls->listeners[--ls->listenerCount];
        NetDescriptor_close(nd);
    }
    HFree(ls->listeners);
    // ListenState_decRef frees this pointer too, so it must be null by then or the array would be
    // freed twice.
    ls->listeners = nullptr;
    ls->state = 0;
    ListenState_decRef(ls);
}
