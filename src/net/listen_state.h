// Listening: a listening socket on every address of a lookup of the local
// host name, each accepted connection reported to the owner.
#pragma once

#include <sys/socket.h>

#include <cstdint>

#include "net/resolve_state.h"

struct NetDescriptor;
struct ListenState;

struct ListenSettings {
    uint32_t familyIndex;
    uint32_t backlog;
};

typedef void (*AcceptedCallback)(ListenState* ls, NetDescriptor* listening, NetDescriptor* accepted,
                                 const struct sockaddr* addr, socklen_t addrLen);
typedef void (*ListenErrorCallback)(ListenState* ls, const NetErrorInfo* info);

struct ListenState {
    int32_t refCount;
    int32_t state;  // 1 resolving, 2 listening, 0 closed
    ListenSettings settings;
    AcceptedCallback acceptedCallback;
    ListenErrorCallback errorCallback;
    void* extra;
    ResolveState* resolve;
    NetDescriptor** listeners;
    uint32_t listenerCount;
};

// Listens on the addresses of `host` for `service`; a NULL or empty host
// means every local address.
ListenState* ListenState_new(const char* host, const char* service, int typeIndex, const ListenSettings* settings,
                             AcceptedCallback accepted, ListenErrorCallback error, void* extra);
void ListenState_close(ListenState* ls);
void* ListenState_getExtra(ListenState* ls);
void ListenState_setExtra(ListenState* ls, void* extra);
void ListenState_incRef(ListenState* ls);
bool ListenState_decRef(ListenState* ls);
