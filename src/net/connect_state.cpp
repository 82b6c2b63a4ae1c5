/*
 * Resolves a host and connects to its addresses one after another until a connect succeeds.
 * Resolved puts the addresses in order, and TryNext starts one non-blocking attempt, which ends in
 * ConnectDone or AttemptTimeout; both move current on and return to TryNext when the attempt
 * failed. At the end of the list it starts over after a pause or gives up, depending on the
 * settings. At most one alarm and one connecting descriptor are pending at a time, and
 * ConnectState_close removes both before dropping its reference.
 */
#include "net/connect_state.h"

#include <cerrno>
#include <cstring>

#include "core/runtime/alarms.h"
#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "net/net_descriptor.h"
#include "net/socket.h"

static unsigned AddressWord(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

void* ConnectState_getExtra(ConnectState* cs) { return cs->extra; }
void ConnectState_setExtra(ConnectState* cs, void* extra) { cs->extra = extra; }

void ConnectState_incRef(ConnectState* cs)
{
    cs->refCount++;
    LogMessage(log_Debug, "ConnectState %08x: ref++ (%d)", AddressWord(cs), cs->refCount);
}

static void FreeAddresses(ConnectState* cs)
{
    if (cs->addresses)
        freeaddrinfo(cs->addresses);
    // Only the array is freed here; its entries belong to the address list. The fields are cleared
    // because both ConnectState_close and the last decRef come through here.
    HFree(cs->order);
    cs->addresses = nullptr;
    cs->order = nullptr;
    cs->addressCount = 0;
    cs->current = 0;
}

// True means the state has been freed and must not be touched again.
bool ConnectState_decRef(ConnectState* cs)
{
    cs->refCount--;
    LogMessage(log_Debug, "ConnectState %08x: ref-- (%d)", AddressWord(cs), cs->refCount);
    if (cs->refCount > 0)
        return false;
    FreeAddresses(cs);
    HFree(cs);
    return true;
}

static void ReportError(ConnectState* cs, int32_t stage, int32_t code, int32_t gaiError)
{
    NetErrorInfo info{stage, code, gaiError};
    // The callback may close the state; this reference keeps it allocated until the callback
    // returns. Stage 1 is a failed lookup, 2 a failed connect.
    ConnectState_incRef(cs);
    cs->errorCallback(cs, &info);
    ConnectState_decRef(cs);
}

static void GiveUp(ConnectState* cs, int32_t code)
{
    FreeAddresses(cs);
    cs->state = 0;
    ReportError(cs, 2, code, 0);
}

static void TryNext(ConnectState* cs);

static void AttemptTimeout(void* arg)
{
    ConnectState* cs = static_cast<ConnectState*>(arg);
    // This alarm has fired, so its pointer is dropped before TryNext stores a new one.
    cs->alarm = nullptr;
    if (cs->connecting) {
        NetDescriptor_close(cs->connecting);
        cs->connecting = nullptr;
    }
    cs->current++;
    TryNext(cs);
}

static void Retry(void* arg)
{
    ConnectState* cs = static_cast<ConnectState*>(arg);
    cs->alarm = nullptr;
    // Goes through the same addresses again without a new lookup.
    cs->current = 0;
    TryNext(cs);
}

static void ConnectDone(NetDescriptor* nd)
{
    ConnectState* cs = static_cast<ConnectState*>(NetDescriptor_getExtra(nd));
    // The time limit has to go first, or it would later close a descriptor that is already
    // connected.
    if (cs->alarm) {
        Alarm_cancel(cs->alarm);
        cs->alarm = nullptr;
    }
    int error = 0;
    // Becoming writable only says that the connect has ended; the socket's error tells whether it
    // worked.
    if (Socket_getError(NetDescriptor_getSocket(nd), &error) == -1) {
        // The socket cannot tell how its connect ended: count it as failed.
        error = errno;
        LogMessage(log_Error, "Socket_getError() failed: %s.", std::strerror(error));
    }
    if (error != 0) {
        NetDescriptor_close(nd);
        cs->connecting = nullptr;
        cs->current++;
        TryNext(cs);
        return;
    }
    // From here the descriptor belongs to the callback's side, so a close inside the callback must
    // not find it in connecting.
    cs->connecting = nullptr;
    // A connected socket keeps turning writable, which would run ConnectDone again.
    NetDescriptor_setWriteCallback(nd, nullptr);
    // The address passed on lies in the lookup's list, which ConnectState_close frees; a callback
    // that closes the state must copy it first.
    const struct addrinfo* ai = cs->order[cs->current];
    ConnectState_incRef(cs);
    ConnectState_incRef(cs);
    cs->connectedCallback(cs, nd, ai->ai_addr, ai->ai_addrlen);
    ConnectState_decRef(cs);
    ConnectState_decRef(cs);
}

static void TryNext(ConnectState* cs)
{
    for (;;) {
        // Also true for an empty list, which then goes straight to the pause or to giving up.
        if (cs->current >= cs->addressCount) {
            if (cs->settings.retryDelayMs == -1) {
                GiveUp(cs, ETIMEDOUT);
                return;
            }
            cs->alarm = Alarm_addAfter(static_cast<uint32_t>(cs->settings.retryDelayMs), Retry, cs);
            return;
        }
        const struct addrinfo* ai = cs->order[cs->current];
        Socket* sock = Socket_open(ai->ai_family, ai->ai_socktype, ai->ai_protocol);
        if (!sock) {
            LogMessage(log_Error, "socket() failed: %s.", std::strerror(errno));
            cs->current++;
            continue;
        }
        if (Socket_setNonBlocking(sock) == -1) {
            LogMessage(log_Error, "Could not make socket non-blocking: %s.", std::strerror(errno));
            Socket_close(sock);
            cs->current++;
            continue;
        }
        Socket_setReuseAddr(sock);
        Socket_setOobInline(sock);
        Socket_setKeepAlive(sock);
        // EINPROGRESS is the normal answer of a non-blocking connect. An immediate success takes
        // the same path and is reported by ConnectDone.
        if (Socket_connect(sock, ai->ai_addr, ai->ai_addrlen) == -1 && errno != EINPROGRESS) {
            Socket_close(sock);
            cs->current++;
            continue;
        }
        NetDescriptor* nd = NetDescriptor_new(sock, cs);
        if (!nd) {
            // errno is saved because logging and closing may change it. This failure ends all
            // attempts instead of moving to the next address.
            int e = errno;
            LogMessage(log_Error, "NetDescriptor_new() failed: %s.", std::strerror(e));
            Socket_close(sock);
            GiveUp(cs, e);
            return;
        }
        cs->connecting = nd;
        NetDescriptor_setWriteCallback(nd, ConnectDone);
        cs->alarm = Alarm_addAfter(cs->settings.attemptTimeoutMs, AttemptTimeout, cs);
        return;
    }
}

static void Resolved(ResolveState* rs, struct addrinfo* list)
{
    ConnectState* cs = static_cast<ConnectState*>(ResolveState_getExtra(rs));
    cs->state = 2;
    ResolveState_close(cs->resolve);
    cs->resolve = nullptr;
    uint32_t n = 0;
    for (struct addrinfo* ai = list; ai; ai = ai->ai_next)
        n++;
    cs->addresses = list;
    // Asks for at least one entry, so an empty lookup does not request zero bytes.
    cs->order = static_cast<struct addrinfo**>(HMalloc(sizeof(struct addrinfo*) * (n ? n : 1)));
    cs->addressCount = n;
    uint32_t k = 0;
    int32_t preferred = cs->settings.preferredFamily;
    // Two passes keep the lookup's order within each group: A6, B4, C6, D4 with IPv4 preferred
    // becomes B4, D4, A6, C6.
    if (preferred != 0)
        for (struct addrinfo* ai = list; ai; ai = ai->ai_next)
            if (ai->ai_family == preferred)
                cs->order[k++] = ai;
    for (struct addrinfo* ai = list; ai; ai = ai->ai_next)
        if (preferred == 0 || ai->ai_family != preferred)
            cs->order[k++] = ai;
    cs->current = 0;
    TryNext(cs);
}

static void ResolveFailed(ResolveState* rs, const ResolveErrorInfo* info)
{
    ConnectState* cs = static_cast<ConnectState*>(ResolveState_getExtra(rs));
    ResolveState_close(cs->resolve);
    cs->resolve = nullptr;
    ReportError(cs, 1, info->errorCode, info->gaiError);
}

ConnectState* ConnectState_new(const char* host, const char* service, int typeIndex, const ConnectSettings* settings,
                               ConnectedCallback connected, ConnectErrorCallback error, void* extra)
{
    ConnectState* cs = static_cast<ConnectState*>(HCalloc(sizeof(ConnectState)));
    // This first reference is the one ConnectState_close gives back.
    cs->refCount = 1;
    cs->state = 1;
    cs->settings = *settings;
    cs->connectedCallback = connected;
    cs->errorCallback = error;
    cs->extra = extra;
    LogMessage(log_Debug, "ConnectState %08x: ref=1 (%d)", AddressWord(cs), cs->refCount);
    struct addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    // An index outside its table falls back to entry 0.
    uint32_t family = settings->familyIndex < NET_FAMILY_COUNT ? settings->familyIndex : 0;
    int type = typeIndex >= 0 && typeIndex < NET_TYPE_COUNT ? typeIndex : 0;
    hints.ai_family = NetFamilyTable[family];
    hints.ai_socktype = NetSocketTypeTable[type];
    hints.ai_protocol = NetProtocolTable[type];
    cs->resolve = ResolveState_new(host, service, &hints, Resolved, ResolveFailed, cs);
    return cs;
}

void ConnectState_close(ConnectState* cs)
{
    // Whatever could still call back into the state is removed first, since the memory may be
    // freed at the end. Holders of further references keep a state that is empty and marked
    // closed.
    if (cs->resolve) {
        ResolveState_close(cs->resolve);
        cs->resolve = nullptr;
    }
    if (cs->alarm) {
        Alarm_cancel(cs->alarm);
        cs->alarm = nullptr;
    }
    if (cs->connecting) {
        NetDescriptor_close(cs->connecting);
        cs->connecting = nullptr;
    }
    FreeAddresses(cs);
    cs->state = 0;
    ConnectState_decRef(cs);
}
