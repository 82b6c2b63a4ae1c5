// Outgoing connections: every address of a lookup is tried in turn with a
// non-blocking connect and a time limit, and the whole list again after a
// pause when all failed.
#pragma once

#include <sys/socket.h>

#include <cstdint>

#include "net/resolve_state.h"

struct Alarm;
struct NetDescriptor;
struct ConnectState;

struct ConnectSettings {
    uint32_t familyIndex;      // index into the family table (0 any)
    int32_t preferredFamily;   // family to try first, 0 for the lookup's order
    uint32_t attemptTimeoutMs; // time limit of one attempt
    int32_t retryDelayMs;      // pause before starting over; -1: give up
};

typedef void (*ConnectedCallback)(ConnectState* cs, NetDescriptor* nd, const struct sockaddr* addr,
                                  socklen_t addrLen);
typedef void (*ConnectErrorCallback)(ConnectState* cs, const NetErrorInfo* info);

struct ConnectState {
    int32_t refCount;
    int32_t state;  // 1 resolving, 2 connecting, 0 closed or failed
    ConnectSettings settings;
    ConnectedCallback connectedCallback;
    ConnectErrorCallback errorCallback;
    void* extra;
    struct addrinfo* addresses;  // the lookup's list, as it came
    struct addrinfo** order;     // the same entries in the order they are tried
    uint32_t addressCount;
    uint32_t current;            // index into order; addressCount when used up
    ResolveState* resolve;
    NetDescriptor* connecting;
    Alarm* alarm;
};

ConnectState* ConnectState_new(const char* host, const char* service, int typeIndex, const ConnectSettings* settings,
                               ConnectedCallback connected, ConnectErrorCallback error, void* extra);
void ConnectState_close(ConnectState* cs);
void* ConnectState_getExtra(ConnectState* cs);
void ConnectState_setExtra(ConnectState* cs, void* extra);
void ConnectState_incRef(ConnectState* cs);
bool ConnectState_decRef(ConnectState* cs);
